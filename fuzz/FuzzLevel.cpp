// Levels (templates/levels/level_NN.json): read as a template, then made in a scene as the gameplay
// scene makes its level, every creation step of its components run. Any bytes give a level, a
// DataError, or a creation step that ends early with a log line.

#include "FuzzKit.h"
#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::QuietLog quiet;
  fuzzkit::writeInput("fuzz_level.json", data, size);
  engine::World world{engine::World::Settings{fuzzkit::scratchAssets()}};
  world.loadSceneFromText(R"({"objects": []})", "level_host.json");
  try {
    world.instantiate(world.loadTemplate("fuzz_level.json"));
    world.step(1.f / 60.f);
  } catch (const engine::DataError&) {
  }
  return 0;
}
