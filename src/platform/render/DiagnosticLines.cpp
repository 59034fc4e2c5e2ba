/*
 * Collects coloured lines per world while visible is set, then appends them to the RenderSystem's
 * debug lines in the render step.
 */
#include "platform/render/DiagnosticLines.h"

#include "platform/engine/World.h"
#include "platform/render/RenderSystem.h"

namespace engine {

void DiagnosticLines::drawLine(World& world, const glm::vec3& from, const glm::vec3& to,
                               const glm::vec4& color) {
  auto* self = world.system<DiagnosticLines>();
  if (self == nullptr || !self->visible) return;
  self->m_lines.push_back({from, to, color});
}

void DiagnosticLines::drawRay(World& world, const glm::vec3& origin, const glm::vec3& direction,
                              const glm::vec4& color) {
  drawLine(world, origin, origin + direction, color);
}

void DiagnosticLines::render(World& world) {
  if (visible && !m_lines.empty())
    if (auto* renderer = world.system<RenderSystem>()) {
      auto& out = renderer->debugLines();
      out.insert(out.end(), m_lines.begin(), m_lines.end());
    }
  // Runs even when hidden or without a renderer, so lines queued before visible was switched off
  // can't turn up in a later frame.
  m_lines.clear();
}

}  // namespace engine
