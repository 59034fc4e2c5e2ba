// The main of the ThreadSanitizer tree's test program (CMakeLists.txt, BUSGAME_TSAN_TESTS): the types of
// the platform and of the game's ad code registered, as the game's own start does for all of them.
#include <gtest/gtest.h>

#include "ads/AdsTypes.h"
#include "platform/PlatformTypes.h"
#include "platform/engine/TypeRegistry.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  engine::registerPlatformTypes(engine::TypeRegistry::instance());
  registerAdsTypes(engine::TypeRegistry::instance());
  return RUN_ALL_TESTS();
}
