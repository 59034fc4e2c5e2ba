// Animation clips (animations/<name>.json): any bytes give an AnimationSet or a DataError.

#include "FuzzKit.h"
#include "platform/engine/Fields.h"
#include "platform/render/AnimationSet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::QuietLog quiet;
  try {
    engine::AnimationSet::fromText("fuzz", fuzzkit::text(data, size), "animations/fuzz.json");
  } catch (const engine::DataError&) {
  }
  return 0;
}
