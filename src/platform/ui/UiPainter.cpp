/*
 * Turns sprites, plain rectangles and text images into batch geometry. sprite() chooses between
 * one quad and a nine-slice, both of which pass through cutQuad() to be trimmed on the right for
 * horizontal fills, while radial() builds its own triangle fan. The drawing paths set their
 * texture before adding geometry, because a text image may have left another one current; the clip
 * stays as setClip() last left it.
 */
#include "platform/ui/UiPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteAtlas.h"

namespace engine {

void UiPainter::cutQuad(UiRect r, glm::vec2 uv0, glm::vec2 uv1, const glm::vec4& colour, float clipRight) {
  if (r.empty() || r.left() >= clipRight) return;
  if (r.right() > clipRight) {
    // The texture range is cut by the same fraction, so the image is cropped and not squeezed.
    // With left 10, width 100 and clipRight 60, t is 0.5: the width becomes 50 and a u range of
    // 0.2 to 0.6 ends at 0.4.
    float t = (clipRight - r.left()) / r.width;
    uv1.x = uv0.x + (uv1.x - uv0.x) * t;
    r.width = clipRight - r.left();
  }
  m_batch.quad(r, uv0, uv1, colour);
}

void UiPainter::sprite(const Sprite* sprite, const UiRect& rect, const glm::vec4& colour, float clipRight) {
  // Without a sprite the white tile is drawn, which gives a rectangle in the plain colour.
  const Sprite& s = sprite ? *sprite : SpriteAtlas::instance().white();
  if (s.sliced()) {
    sliced(s, rect, colour, clipRight);
  } else {
    simple(s, rect, colour, clipRight);
  }
}

void UiPainter::simple(const Sprite& s, const UiRect& rect, const glm::vec4& colour, float clipRight) {
  m_batch.setTexture(m_atlas);
  cutQuad(rect, s.uvAt({0.f, 0.f}), s.uvAt(s.size()), colour, clipRight);
}

void UiPainter::sliced(const Sprite& s, const UiRect& rect, const glm::vec4& colour, float clipRight) {
  m_batch.setTexture(m_atlas);
  // Borders keep their reference size, shrunk together when the rectangle
  // is smaller than both borders.
  glm::vec4 b = s.border() * m_scale;
  // Left and right borders of 20 in a width of 30 give 0.75, so each becomes 15 and the middle
  // column has no width. The smaller factor is used on both axes to keep the corners' proportions.
  float kx = b.x + b.z > rect.width ? rect.width / (b.x + b.z) : 1.f;
  float ky = b.y + b.w > rect.height ? rect.height / (b.y + b.w) : 1.f;
  float k = std::min(kx, ky);
  if (k < 1.f) b *= k;
  const float xs[4] = {rect.left(), rect.left() + b.x, rect.right() - b.z, rect.right()};
  const float ys[4] = {rect.top(), rect.top() + b.y, rect.bottom() - b.w, rect.bottom()};
  // Texture positions use the unscaled border, in the sprite's own pixels, whereas b above is in
  // screen pixels.
  glm::vec4 sb = s.border();
  const float us[4] = {0.f, sb.x, s.size().x - sb.z, s.size().x};
  const float vs[4] = {0.f, sb.y, s.size().y - sb.w, s.size().y};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      UiRect cell{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
      // Cutting cell by cell lets a fill that ends in the middle column trim that column and drop
      // the right one, with the left border intact.
      cutQuad(cell, s.uvAt({us[col], vs[row]}), s.uvAt({us[col + 1], vs[row + 1]}), colour, clipRight);
    }
}

void UiPainter::radial(const Sprite& s, const UiRect& rect, const glm::vec4& colour, float amount) {
  amount = std::clamp(amount, 0.f, 1.f);
  if (amount <= 0.f || rect.empty()) return;
  if (amount >= 1.f) {
    simple(s, rect, colour);
    return;
  }
  m_batch.setTexture(m_atlas);
  const float full = glm::two_pi<float>();
  glm::vec2 c = rect.center();
  glm::vec2 half = rect.size() * 0.5f;
  // Points on the rectangle's edge, by the angle clockwise from straight up;
  // the corners go in as well, so every triangle of the fan has its outer
  // edge on one side of the rectangle.
  auto edgePoint = [&](float a) {
    glm::vec2 d(std::sin(a), -std::cos(a));
    // Distances along d to the vertical and the horizontal sides; the nearer one is where the ray
    // leaves the rectangle. A direction parallel to a side gets a huge distance, so the other side
    // wins: straight up gives the middle of the top edge.
    float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
    float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
    return c + d * std::min(tx, ty);
  };
  // The angle from straight up to the top right corner, 45 degrees for a square. The corners below
  // follow in rising order, so no sort is needed. Half a square gives 0, 45, 135 and 180 degrees:
  // four edge points, three triangles.
  float cornerAngle = std::atan2(half.x, half.y);
  std::array<float, 7> angles{};
  int n = 0;
  angles[n++] = 0.f;
  for (float a :
       {cornerAngle, glm::pi<float>() - cornerAngle, glm::pi<float>() + cornerAngle, full - cornerAngle})
    if (a < amount * full) angles[n++] = a;
  angles[n++] = amount * full;
  glm::vec2 uv0 = s.uvAt({0.f, 0.f}), uv1 = s.uvAt(s.size());
  auto uvOf = [&](glm::vec2 p) {
    return uv0 + (uv1 - uv0) * ((p - glm::vec2(rect.x, rect.y)) / rect.size());
  };
  std::uint32_t col = SpriteBatch::pack(colour);
  std::uint32_t centre = m_batch.vertex(c, uvOf(c), col);
  std::uint32_t prev = 0;
  for (int i = 0; i < n; ++i) {
    glm::vec2 p = edgePoint(angles[i]);
    std::uint32_t v = m_batch.vertex(p, uvOf(p), col);
    // The first point has no predecessor, so prev is not used until the second.
    if (i > 0) m_batch.triangle(centre, prev, v);
    prev = v;
  }
}

void UiPainter::rect(const UiRect& r, const glm::vec4& colour) {
  const Sprite& w = SpriteAtlas::instance().white();
  m_batch.setTexture(m_atlas);
  // The middle of the white tile, away from its filtered edge.
  glm::vec2 mid = w.size() * 0.5f;
  // Samples a patch of 4x4 sprite pixels around the centre.
  m_batch.quad(r, w.uvAt(mid - 2.f), w.uvAt(mid + 2.f), colour);
}

void UiPainter::texture(unsigned tex, const UiRect& r, glm::vec2 uv0, glm::vec2 uv1,
                        const glm::vec4& colour) {
  m_batch.setTexture(tex);
  m_batch.quad(r, uv0, uv1, colour);
}

}  // namespace engine
