/*
 * Builds a flat ribbon mesh from a list of points, one separate quad per segment. The setters only
 * mark the mesh as dirty, and drawMesh rebuilds it when next asked, so several changes between
 * draws cost one rebuild.
 */
#include "platform/render/LineRenderer.h"

#include <cmath>

#include "platform/engine/CheckedFields.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTypes.h"

namespace engine {

void LineRenderer::setPositions(std::vector<glm::vec3> positions) {
  m_positions = std::move(positions);
  m_dirty = true;
}

void LineRenderer::setPosition(std::size_t index, const glm::vec3& p) {
  if (index >= m_positions.size()) return;
  m_positions[index] = p;
  m_dirty = true;
}

void LineRenderer::setWidth(float width) {
  m_width = std::max(width, 0.f);
  m_dirty = true;
}

void LineRenderer::setLoop(bool loop) {
  m_loop = loop;
  m_dirty = true;
}

Mesh* LineRenderer::drawMesh() const {
  if (m_dirty) rebuild();
  // The mesh stays owned by this renderer, and a later rebuild lets go of it, so callers should
  // not keep the pointer.
  return m_mesh.get();
}

void LineRenderer::rebuild() const {
  // Cleared before the early return, so a line with too few points is not tried again on every
  // draw.
  m_dirty = false;
  m_mesh.reset();
  const std::size_t n = m_positions.size();
  if (n < 2) return;
  // Four points give 3 segments, or 4 when looped. Two points never loop, as the way back would
  // cover the same segment.
  const std::size_t segments = m_loop && n > 2 ? n : n - 1;
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  vertices.reserve(segments * 4);
  indices.reserve(segments * 6);
  const float half = m_width * 0.5f;
  for (std::size_t s = 0; s < segments; ++s) {
    const glm::vec3 a = m_positions[s];
    const glm::vec3 b = m_positions[(s + 1) % n];
    glm::vec3 along = b - a;
    // The segment turned a quarter in the XZ plane. For (0, 0, 4) and width 0.2 this is (4, 0, 0),
    // which the next steps scale to (0.1, 0, 0).
    glm::vec3 across(along.z, 0.f, -along.x);
    const float len = glm::length(across);
    // A vertical segment has no direction in XZ, and dividing by its length would be a division by
    // zero.
    across = len > 1e-6f ? across / len * half : glm::vec3(half, 0.f, 0.f);
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // Measured in three dimensions, height included, so the texture's V runs in object units and
    // starts at 0 on each segment.
    const float uvLength = glm::length(along);
    vertices.push_back({a - across, glm::vec3(0, 1, 0), glm::vec2(0.f, 0.f)});
    vertices.push_back({a + across, glm::vec3(0, 1, 0), glm::vec2(1.f, 0.f)});
    vertices.push_back({b + across, glm::vec3(0, 1, 0), glm::vec2(1.f, uvLength)});
    vertices.push_back({b - across, glm::vec3(0, 1, 0), glm::vec2(0.f, uvLength)});
    // The winding of the plane primitive: front faces up.
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
  }
  m_mesh = std::make_shared<Mesh>("line", std::move(vertices), std::move(indices));
}

void LineRenderer::describe(TypeBuilder<LineRenderer>& t) {
  t.field("positions", &LineRenderer::m_positions);
  t.field("width", &LineRenderer::m_width);
  t.field("loop", &LineRenderer::m_loop);
  t.field("material", &LineRenderer::m_material);
  t.field("materials", &LineRenderer::m_materials);
  t.field("castShadows", &LineRenderer::m_castShadows);
  t.field("receiveShadows", &LineRenderer::m_receiveShadows);
}

}  // namespace engine

void engine::registerLineRenderer(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::LineRenderer>(registry, "LineRenderer", engine::LineRenderer::describe);
}
