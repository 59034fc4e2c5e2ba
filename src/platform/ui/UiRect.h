#pragma once
// An axis-aligned rectangle in screen pixels: origin at the top left of the
// window, y pointing down, like pointer positions.

#include <algorithm>
#include <glm/glm.hpp>

namespace engine {

struct UiRect {
  float x = 0.f;
  float y = 0.f;
  float width = 0.f;
  float height = 0.f;

  float left() const { return x; }
  float top() const { return y; }
  float right() const { return x + width; }
  float bottom() const { return y + height; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  glm::vec2 size() const { return {width, height}; }
  bool empty() const { return !(width > 0.f) || !(height > 0.f); }
  bool contains(glm::vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }

  UiRect intersect(const UiRect& o) const {
    float l = std::max(x, o.x), t = std::max(y, o.y);
    float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    return {l, t, std::max(0.f, r - l), std::max(0.f, b - t)};
  }
  // Scaled by k about the point c (press feedback).
  UiRect scaledAbout(glm::vec2 c, float k) const {
    return {c.x + (x - c.x) * k, c.y + (y - c.y) * k, width * k, height * k};
  }
  friend bool operator==(const UiRect& a, const UiRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }
};

// How far in from each edge of the screen the UI keeps what matters (a
// phone's notch and rounded corners), in screen pixels.
struct UiInsets {
  float left = 0.f;
  float top = 0.f;
  float right = 0.f;
  float bottom = 0.f;
  friend bool operator==(const UiInsets&, const UiInsets&) = default;
};

}  // namespace engine
