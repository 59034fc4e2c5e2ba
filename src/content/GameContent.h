#pragma once
// The game's generated content (sprites, sounds, textures) and its default
// controls, handed to the platform's machinery. registerAll() is called by
// app::registerGame, so the game, the tests and the benchmarks all see the
// same content before any sprite, clip or texture is looked up, and every
// World starts with the game's bindings. Calling it again does nothing.

namespace content {

class GameContent {
 public:
  static void registerAll();
};

}  // namespace content
