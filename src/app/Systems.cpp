#include "app/Systems.h"

#include <SDL.h>

#include <memory>

#include "app/Config.h"
#include "app/PhysicsDebugDraw.h"
#include "platform/engine/World.h"

#if __has_include("platform/physics/PhysicsSystem.h")
#include "platform/physics/PhysicsSystem.h"
#define BUSGAME_HAS_PHYSICS 1
#endif
#if __has_include("platform/audio/AudioSystem.h")
#include "platform/audio/AudioSystem.h"
#define BUSGAME_HAS_AUDIO 1
#endif
#if __has_include("platform/render/RenderSystem.h")
#include "platform/render/RenderSystem.h"
#define BUSGAME_HAS_RENDER 1
#endif
#if __has_include("platform/ui/UiSystem.h")
#include "platform/ui/UiSystem.h"
#define BUSGAME_HAS_UI 1
#endif

namespace app {

void installSystems(engine::World& world, const Config& config, bool headless) {
  [[maybe_unused]] const bool gl = SDL_GL_GetCurrentContext() != nullptr;
#ifdef BUSGAME_HAS_PHYSICS
  world.addSystem(std::make_unique<engine::PhysicsSystem>());
#endif
#ifdef BUSGAME_HAS_AUDIO
  // Headless runs are silent whatever devices the machine has.
  world.addSystem(std::make_unique<engine::AudioSystem>(headless));
#endif
#ifdef BUSGAME_HAS_RENDER
  // Without a context the Window has already said that nothing is drawn.
  if (gl) {
    world.addSystem(std::make_unique<PhysicsDebugDraw>());
    world.addSystem(std::make_unique<engine::RenderSystem>());
  }
#endif
#ifdef BUSGAME_HAS_UI
  engine::UiSystem::Settings ui;
  ui.fontPath = config.font;
  if (!config.boldFont.empty()) ui.boldFontPath = config.boldFont;
  world.addSystem(std::make_unique<engine::UiSystem>(ui));
#endif
}

}  // namespace app
