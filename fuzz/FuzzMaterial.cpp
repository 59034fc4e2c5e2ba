// Materials (materials/<name>.json): any bytes give a material (magenta when the file is not JSON), with
// a log line for each bad value.

#include "FuzzKit.h"
#include "platform/render/MaterialLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::QuietLog quiet;
  fuzzkit::shippedAssets();  // the shaders and textures a material names
  engine::MaterialLoader::fromText("fuzz", fuzzkit::text(data, size), "materials/fuzz.json");
  return 0;
}
