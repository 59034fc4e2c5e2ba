#pragma once
// What the benchmarks of the shipped game set up alike: the shipped assets,
// a hidden window with the OpenGL context the renderer needs, and the game's
// world with every system of a headless run.

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Config.h"
#include "platform/engine/World.h"

namespace engine {
class RenderSystem;
}

namespace bench {

// The repository's assets folder, as the game ships it.
std::string assets();

// The shipped config (config/default.json), published to the settings as the
// game does at start.
app::Config shippedConfig();

// A world on the shipped assets and build list with the systems a headless
// run installs. The render assets' root is the caller's to set: setting it
// empties their caches, and some benchmarks keep those warm across worlds.
std::unique_ptr<engine::World> shippedWorld(const app::Config& config);

// A hidden window with an OpenGL 3.3 core context and a 24-bit depth buffer,
// offscreen unless SDL_VIDEODRIVER says otherwise. `error` is SDL's message
// when there is no context.
struct GlWindow {
  struct Options {
    // The game's own frame buffer (double buffered, 8-bit stencil) and no
    // wait for the display between frames.
    bool asTheGame = false;
  };
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::string error;

  GlWindow(const char* title, int width, int height, Options options);
  GlWindow(const char* title, int width, int height) : GlWindow(title, width, height, Options{}) {}
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;
};

// The shipped game as App builds it, on the gameplay scene of one level, with
// an in-memory store. Needs a current GL context (a GlWindow).
struct ShippedGame {
  std::unique_ptr<engine::World> world;
  engine::RenderSystem* renderer = nullptr;

  ShippedGame(int level, int width, int height);
  ~ShippedGame();
  ShippedGame(const ShippedGame&) = delete;
  ShippedGame& operator=(const ShippedGame&) = delete;
  // Triangles of every renderer of this world that has a mesh to draw.
  long long sceneTriangles() const;
};

// The level index whose gameplay scene has the most triangles, found once
// per process over every shipped level. Opens a hidden GL window of its own
// when none is current.
int heaviestLevel();

// A run of another program (the game or a floor), headless, its output
// discarded: wall seconds from spawn to exit, its largest resident set (its
// VmHWM, sampled every 5 ms while it runs), and
// the exit status (-1 when it did not run or did not exit normally).
struct ProgramRun {
  double seconds = 0.0;
  double peakMegabytes = 0.0;
  int status = -1;
};
// With "--data-dir DIR" among the arguments, the game's cache, settings and
// log folders are put inside DIR too.
ProgramRun runProgram(const std::vector<std::string>& argv);

}  // namespace bench
