#include "app/PhysicsDebugDraw.h"

#include "platform/engine/World.h"

#if __has_include("platform/physics/PhysicsSystem.h") && __has_include("platform/render/RenderSystem.h")
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/RenderSystem.h"
#define BUSGAME_HAS_DEBUG_LINES 1
#endif

namespace app {

void PhysicsDebugDraw::render([[maybe_unused]] engine::World& world) {
#ifdef BUSGAME_HAS_DEBUG_LINES
  auto* physics = world.system<engine::PhysicsSystem>();
  auto* renderer = world.system<engine::RenderSystem>();
  if (physics == nullptr || renderer == nullptr || !physics->debugDraw) return;
  auto& out = renderer->debugLines();
  for (const auto& line : physics->debugLines())
    out.push_back({line.from, line.to, glm::vec4(line.color, 1.f)});
#endif
}

}  // namespace app
