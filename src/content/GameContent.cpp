/*
 * Runs the four registrations of the game's content inside a static's initialiser, which the
 * language runs just once, even across threads.
 */
#include "content/GameContent.h"

#include "content/GameArt.h"
#include "content/GameControls.h"
#include "content/GameSounds.h"
#include "content/GameTextures.h"

namespace content {

void GameContent::registerAll() {
  static const bool done = [] {
    GameArt::registerAll();
    GameSounds::registerAll();
    GameTextures::registerAll();
    GameControls::registerAll();
    return true;
  }();
  (void)done;
}

}  // namespace content
