// Every fuzz target's start-up: the game's component types and content registered, as the game does
// before it reads any file.

#include <cstdint>

#include "FuzzKit.h"
#include "app/GameTypes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  app::registerGame();
  fuzzkit::shippedAssets();
  return 0;
}
