// The scenario script parser alone (no scene is loaded, nothing runs): any bytes are checked whole and
// either accepted or refused with a ScriptError naming the line.

#include "FuzzKit.h"
#include "app/ScriptRunner.h"
#include "platform/engine/World.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::QuietLog quiet;
  // Never destroyed: the handle table it uses is a static that may go first at exit.
  static engine::World& world = *new engine::World(engine::World::Settings{fuzzkit::shippedAssets()});
  app::ScriptRunner runner(world);
  try {
    runner.loadText(fuzzkit::text(data, size), "fuzz.script");
  } catch (const app::ScriptError&) {
  }
  return 0;
}
