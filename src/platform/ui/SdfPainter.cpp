/*
 * Measures how far a pixel centre lies from the edge of arcs, polygons, hearts, stars and gears.
 * The functions keep no state: paint() calls one per pixel and turns the result into coverage, so
 * the sign decides which side gets filled. A star is a ten-corner polygon; a gear is a disc joined
 * to one box tooth that is repeated by folding the angle.
 */
#include "platform/ui/SdfPainter.h"

#include <glm/gtc/constants.hpp>

namespace engine {

// Angles are measured from `from` and wrapped into 0..2*pi. Within the span the ring's distance
// applies; elsewhere the nearer end point does, which makes the round caps.
float SdfPainter::arc(glm::vec2 p, glm::vec2 c, float r, float halfWidth, float from, float to) {
  glm::vec2 d = p - c;
  float angle = std::atan2(d.y, d.x);
  float span = to - from;
  float rel = std::fmod(angle - from, glm::two_pi<float>());
  if (rel < 0.f) rel += glm::two_pi<float>();
  if (rel <= span) return std::abs(glm::length(d) - r) - halfWidth;
  glm::vec2 a = c + r * glm::vec2(std::cos(from), std::sin(from));
  glm::vec2 b = c + r * glm::vec2(std::cos(to), std::sin(to));
  return std::min(glm::length(p - a), glm::length(p - b)) - halfWidth;
}

// Keeps the smallest squared distance to an edge and takes one root at the end. The sign flips at
// each edge crossed by a horizontal ray from p, so an odd count means inside.
float SdfPainter::polygon(glm::vec2 p, const glm::vec2* v, int n) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.f;
  for (int i = 0, j = n - 1; i < n; j = i, ++i) {
    glm::vec2 e = v[j] - v[i];
    glm::vec2 w = p - v[i];
    glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
    d = std::min(d, glm::dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float SdfPainter::heart(glm::vec2 p, glm::vec2 c, float size) {
  // The exact heart of two quarter-discs meeting at the tip, in units where
  // the tip is at the origin and y points up; `c` is the notch at the top.
  float scale = size;
  glm::vec2 q((p.x - c.x) / scale, (c.y + scale * 1.0f - p.y) / scale);
  q.x = std::abs(q.x);
  auto dot2 = [](glm::vec2 v) { return glm::dot(v, v); };
  float d;
  if (q.y + q.x > 1.f) {
    d = std::sqrt(dot2(q - glm::vec2(0.25f, 0.75f))) - std::sqrt(2.f) / 4.f;
  } else {
    // Below the lobe the nearest edge is either the notch at (0, 1) or the diagonal x = y.
    d = std::sqrt(std::min(dot2(q - glm::vec2(0.f, 1.f)), dot2(q - 0.5f * std::max(q.x + q.y, 0.f)))) *
        (q.x - q.y > 0.f ? 1.f : -1.f);
  }
  return d * scale;
}

float SdfPainter::star(glm::vec2 p, glm::vec2 c, float outer, float innerRatio) {
  glm::vec2 v[10];
  for (int i = 0; i < 10; ++i) {
    // Minus a quarter turn is up, because y points down; even corners are the outer ones.
    float a = -glm::half_pi<float>() + float(i) * glm::pi<float>() / 5.f;
    float r = (i % 2 == 0) ? outer : outer * innerRatio;
    v[i] = c + r * glm::vec2(std::cos(a), std::sin(a));
  }
  return polygon(p, v, 10);
}

float SdfPainter::gear(glm::vec2 p, glm::vec2 c, float inner, float outer, int teeth) {
  glm::vec2 d = p - c;
  float len = glm::length(d);
  float sector = glm::two_pi<float>() / float(teeth);
  // Four extra turns keep fmod's argument positive. With 8 teeth the sector is 45 degrees, and 50
  // degrees folds to 5.
  float a = std::atan2(d.y, d.x);
  // Fold into one tooth around angle 0, then test a rounded box there.
  float folded = std::fmod(a + sector * 0.5f + glm::two_pi<float>() * 4.f, sector) - sector * 0.5f;
  glm::vec2 q = len * glm::vec2(std::cos(folded), std::sin(folded));
  float toothHalfWidth = outer * std::sin(sector * 0.5f) * 0.55f;
  float tooth = box(q, glm::vec2((inner + outer) * 0.5f, 0.f),
                    glm::vec2((outer - inner) * 0.5f, toothHalfWidth), toothHalfWidth * 0.35f);
  return std::min(len - inner, tooth);
}

}  // namespace engine
