/*
 * Appends textured, coloured triangles to one vertex and index list and groups the indices into
 * runs that share a texture and clip. Setting a texture or clip only stores it; the next triangle
 * has current() decide whether the last run still matches or a new one starts. Rotation and
 * replacement edit geometry already stored, at positions the caller noted beforehand.
 */
#include "platform/ui/SpriteBatch.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SpriteBatch::clear() {
  m_vertices.clear();
  m_indices.clear();
  m_commands.clear();
  m_texture = 0;
  m_clip.reset();
}

void SpriteBatch::setTexture(unsigned texture) { m_texture = texture; }
void SpriteBatch::setClip(const std::optional<UiRect>& clip) { m_clip = clip; }

std::uint32_t SpriteBatch::pack(const glm::vec4& c) {
  // Alpha is clamped before it multiplies the channels, so a value above 1 cannot brighten them.
  // For (1, 0.5, 0, 0.5) the bytes are 128, 64, 0 and 128, packed as 0x80004080.
  float a = std::clamp(c.a, 0.f, 1.f);
  auto byte = [](float v) { return std::uint32_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
  return byte(c.r * a) | (byte(c.g * a) << 8) | (byte(c.b * a) << 16) | (byte(a) << 24);
}

UiDrawCommand& SpriteBatch::current() {
  auto sameClip = [&](const UiDrawCommand& c) {
    return c.clip.has_value() == m_clip.has_value() && (!m_clip || *c.clip == *m_clip);
  };
  // Only the last command is compared: joining an earlier one with the same texture would change
  // the draw order.
  if (m_commands.empty() || m_commands.back().texture != m_texture || !sameClip(m_commands.back())) {
    if (!m_commands.empty() && m_commands.back().indexCount == 0) m_commands.pop_back();
    m_commands.push_back({m_texture, m_clip, std::uint32_t(m_indices.size()), 0});
  }
  return m_commands.back();
}

std::uint32_t SpriteBatch::vertex(glm::vec2 position, glm::vec2 uv, std::uint32_t colour) {
  m_vertices.push_back({position, uv, colour});
  return std::uint32_t(m_vertices.size() - 1);
}

void SpriteBatch::triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  // Must come before the pushes, since a new command takes the present index count as its
  // firstIndex.
  UiDrawCommand& cmd = current();
  m_indices.push_back(a);
  m_indices.push_back(b);
  m_indices.push_back(c);
  cmd.indexCount += 3;
}

void SpriteBatch::quad(const UiRect& r, glm::vec2 uv0, glm::vec2 uv1, const glm::vec4& colour) {
  // Nothing is appended in this case, so a caller cannot count on four new vertices.
  if (r.empty() || colour.a <= 0.f) return;
  std::uint32_t c = pack(colour);
  std::uint32_t i0 = vertex({r.left(), r.top()}, uv0, c);
  std::uint32_t i1 = vertex({r.right(), r.top()}, {uv1.x, uv0.y}, c);
  std::uint32_t i2 = vertex({r.right(), r.bottom()}, uv1, c);
  std::uint32_t i3 = vertex({r.left(), r.bottom()}, {uv0.x, uv1.y}, c);
  triangle(i0, i1, i2);
  triangle(i0, i2, i3);
}

bool SpriteBatch::replace(std::size_t firstVertex, std::size_t firstIndex, const SpriteBatch& part,
                          std::size_t vertexCount, std::size_t indexCount) {
  if (part.m_vertices.size() != vertexCount || part.m_indices.size() != indexCount ||
      firstVertex + vertexCount > m_vertices.size() || firstIndex + indexCount > m_indices.size())
    return false;
  // Each of the part's commands lies inside one of ours with its texture and clip.
  auto ours = m_commands.begin();
  // Both command lists ascend by firstIndex, so one forward walk is enough. With firstIndex 6, a
  // part command of 6 indices at 0 becomes 6 to 12, which fits inside a command of ours spanning 0
  // to 12.
  for (const UiDrawCommand& c : part.m_commands) {
    if (c.indexCount == 0) continue;
    const std::size_t from = firstIndex + c.firstIndex, to = from + c.indexCount;
    while (ours != m_commands.end() && ours->firstIndex + ours->indexCount <= from) ++ours;
    if (ours == m_commands.end() || ours->firstIndex > from || to > ours->firstIndex + ours->indexCount ||
        ours->texture != c.texture || ours->clip != c.clip)
      return false;
  }
  std::copy(part.m_vertices.begin(), part.m_vertices.end(), m_vertices.begin() + std::ptrdiff_t(firstVertex));
  // The part numbers its vertices from 0, so its index 2 becomes 42 when firstVertex is 40.
  for (std::size_t i = 0; i < indexCount; ++i)
    m_indices[firstIndex + i] = part.m_indices[i] + std::uint32_t(firstVertex);
  return true;
}

void SpriteBatch::rotate(std::size_t firstVertex, glm::vec2 centre, float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  // Runs to the end of the batch, so a shape has to be rotated before anything else is appended.
  for (std::size_t i = firstVertex; i < m_vertices.size(); ++i) {
    // Screen y points down: counter-clockwise as seen is clockwise in these axes.
    glm::vec2 d = m_vertices[i].position - centre;
    m_vertices[i].position = centre + glm::vec2(d.x * c + d.y * s, -d.x * s + d.y * c);
  }
}

}  // namespace engine
