#include "app/Systems.h"

#include <SDL.h>

#include <memory>

#include "app/Config.h"
#include "app/PhysicsDebugDraw.h"
#include "platform/ads/AdsSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/DiagnosticLines.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiSystem.h"

namespace app {

void installSystems(engine::World& world, const Config& config, bool headless, std::uint64_t adSeed) {
  const bool gl = SDL_GL_GetCurrentContext() != nullptr;
  world.addSystem(std::make_unique<engine::PhysicsSystem>());
  // Headless runs are silent whatever devices the machine has.
  world.addSystem(std::make_unique<engine::AudioSystem>(headless));
  // Without a context the Window has already said that nothing is drawn.
  if (gl) {
    world.addSystem(std::make_unique<PhysicsDebugDraw>());
    // Game code's diagnostic lines (F1): after the physics hand-over, which
    // empties the renderer's list, and before the renderer draws it.
    world.addSystem(std::make_unique<engine::DiagnosticLines>());
    world.addSystem(std::make_unique<engine::RenderSystem>());
  }
  engine::UiSystem::Settings ui;
  ui.fontPath = config.font;
  if (!config.boldFont.empty()) ui.boldFontPath = config.boldFont;
  world.addSystem(std::make_unique<engine::UiSystem>(ui));
  // After the UI: a press on an ad is reported in the same frame, and the
  // ad takes the keys before any behaviour reads them.
  ads::LocalAdSettings local = config.localAds;
  local.seed = adSeed;
  world.addSystem(std::make_unique<ads::AdsSystem>(world, local));
}

}  // namespace app
