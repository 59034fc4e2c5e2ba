#pragma once
// What the benchmarks of the shipped game set up alike: the shipped assets,
// a hidden window with the OpenGL context the renderer needs, and the game's
// world with every system of a headless run.

#include <SDL.h>

#include <memory>
#include <string>

#include "app/Config.h"
#include "platform/engine/World.h"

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

}  // namespace bench
