#include "BenchKit.h"

#include <cstdlib>

#include "app/Systems.h"
#include "platform/engine/Settings.h"

namespace bench {

std::string assets() { return std::string(BUSGAME_SOURCE_DIR) + "/assets"; }

app::Config shippedConfig() {
  app::Config config = app::Config::load(assets() + "/config/default.json", assets());
  config.publish(engine::Settings::instance());
  return config;
}

std::unique_ptr<engine::World> shippedWorld(const app::Config& config) {
  engine::World::Settings ws;
  ws.assetRoot = assets();
  auto world = std::make_unique<engine::World>(ws);
  world->setBuildList(engine::BuildList::load(assets() + "/build_list.json"));
  app::installSystems(*world, config, /*headless=*/true);
  return world;
}

GlWindow::GlWindow(const char* title, int width, int height, Options options) {
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  if (options.asTheGame) SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  if (options.asTheGame) SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window) context = SDL_GL_CreateContext(window);
  if (!context) error = SDL_GetError();
  if (context && options.asTheGame) SDL_GL_SetSwapInterval(0);
}

GlWindow::~GlWindow() {
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace bench
