#pragma once
// Diagnostic lines drawn by game code (a sensor's ray, a route) that show
// only in the development view (F1). While the view is off, drawLine and
// drawRay return at once and keep nothing; while it is on, the lines of a
// frame are handed to the renderer in this system's render step and then
// forgotten. Add it before the RenderSystem; a world without it (a test, a
// run without a renderer) draws nothing.

#include <glm/glm.hpp>
#include <vector>

#include "platform/engine/System.h"
#include "platform/render/ColoredLine.h"

namespace engine {

class World;

class DiagnosticLines : public System {
 public:
  static constexpr glm::vec4 kRed{1.f, 0.f, 0.f, 1.f};

  bool visible = false;

  static void drawLine(World& world, const glm::vec3& from, const glm::vec3& to,
                       const glm::vec4& color = kRed);
  // From origin to origin + direction.
  static void drawRay(World& world, const glm::vec3& origin, const glm::vec3& direction,
                      const glm::vec4& color = kRed);

  // This frame's lines so far.
  const std::vector<ColoredLine>& lines() const { return m_lines; }

  void render(World& world) override;

 private:
  std::vector<ColoredLine> m_lines;
};

}  // namespace engine
