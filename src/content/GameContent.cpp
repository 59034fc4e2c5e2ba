#include "content/GameContent.h"

#include "content/GameArt.h"
#include "content/GameSounds.h"
#include "content/GameTextures.h"

namespace content {

void GameContent::registerAll() {
  static const bool done = [] {
    GameArt::registerAll();
    GameSounds::registerAll();
    GameTextures::registerAll();
    return true;
  }();
  (void)done;
}

namespace {
// Every target links every game source (one object library), so this runs
// in the game, the tests and the benchmarks alike.
[[maybe_unused]] const bool kRegistered = (GameContent::registerAll(), true);
}  // namespace

}  // namespace content
