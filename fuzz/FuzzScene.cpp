// Scenes (scenes/<name>.json), loaded as the game loads one: built, made live, their creation steps run,
// in one World for the whole run like the game's. Any bytes give a scene or a DataError (the World is
// then left without a scene, as after a failed load).

#include "FuzzKit.h"
#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::QuietLog quiet;
  // Never destroyed: the handle table it uses is a static that may go first at exit.
  static engine::World& world = []() -> engine::World& {
    auto* w = new engine::World(engine::World::Settings{fuzzkit::shippedAssets()});
    w->setBuildList(engine::BuildList::load(fuzzkit::shippedAssets() / "build_list.json"));
    return *w;
  }();
  try {
    world.loadSceneFromText(fuzzkit::text(data, size), "scenes/fuzz.json");
  } catch (const engine::DataError&) {
  }
  return 0;
}
