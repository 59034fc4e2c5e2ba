// The test program's main: the game's component types and content are
// registered explicitly first, as app::run does for the game.
#include <gmock/gmock.h>

#include "app/GameTypes.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  app::registerGame();
  return RUN_ALL_TESTS();
}
