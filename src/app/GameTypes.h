#pragma once
// What the game hands the platform before anything runs: every component
// type (the platform's and each game folder's) in the type registry, and the
// game's generated content (sprites, sounds, textures). Called once by
// app::run, by the test program's main and by the benchmarks' main; calling
// it again does nothing.

namespace app {

void registerGame();

}  // namespace app
