/*
 * Copies the physics system's debug lines into the renderer's list each frame, at full opacity.
 */
#include "app/PhysicsDebugDraw.h"

#include "platform/engine/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/RenderSystem.h"

namespace app {

void PhysicsDebugDraw::render(engine::World& world) {
  auto* renderer = world.system<engine::RenderSystem>();
  if (renderer == nullptr) return;
  auto& out = renderer->debugLines();
  // Must come before the early return below, or the last lines would remain.
  out.clear();
  auto* physics = world.system<engine::PhysicsSystem>();
  if (physics == nullptr || !physics->debugDraw) return;
  for (const auto& line : physics->debugLines())
    out.push_back({line.from, line.to, glm::vec4(line.color, 1.f)});
}

}  // namespace app
