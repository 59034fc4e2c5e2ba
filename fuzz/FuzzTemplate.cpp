// Templates and prefabs (templates/...json), read into a prototype the way a scene's reference reads one:
// any bytes give a template or a DataError naming the file and the JSON path. The file may name the
// shipped templates, materials and meshes.

#include "FuzzKit.h"
#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::QuietLog quiet;
  fuzzkit::writeInput("fuzz_template.json", data, size);
  // A World of its own each time: the template cache would keep the first input's prototype.
  engine::World world{engine::World::Settings{fuzzkit::scratchAssets()}};
  try {
    world.loadTemplate("fuzz_template.json");
  } catch (const engine::DataError&) {
  }
  return 0;
}
