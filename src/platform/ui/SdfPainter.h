#pragma once
// Paints one sprite tile from signed-distance shapes: each shape is a
// function of the pixel centre giving the distance to its edge in pixels
// (negative inside), so edges come out anti-aliased at any size without
// supersampling. The tile holds premultiplied RGBA floats; layers composite
// "over" in the order painted. Pixel coordinates: origin top left, y down.

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class SdfPainter {
 public:
  SdfPainter(int width, int height)
      : m_width(width), m_height(height), m_pixels(std::size_t(width) * height) {}

  int width() const { return m_width; }
  int height() const { return m_height; }
  glm::vec2 size() const { return {float(m_width), float(m_height)}; }
  glm::vec2 center() const { return size() * 0.5f; }
  const std::vector<glm::vec4>& pixels() const { return m_pixels; }

  // Any shape, shaded per pixel by shade(p) -> straight-alpha colour.
  template <class Sdf, class Shade>
  void paint(Sdf&& sdf, Shade&& shade) {
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) {
        glm::vec2 p(x + 0.5f, y + 0.5f);
        float coverage = std::clamp(0.5f - sdf(p), 0.f, 1.f);
        if (coverage <= 0.f) continue;
        over(x, y, shade(p), coverage);
      }
  }
  template <class Sdf>
  void fill(Sdf&& sdf, glm::vec4 colour) {
    paint(sdf, [&](glm::vec2) { return colour; });
  }
  // A vertical gradient from `top` at row y0 to `bottom` at row y1.
  template <class Sdf>
  void gradient(Sdf&& sdf, glm::vec4 top, glm::vec4 bottom, float y0, float y1) {
    paint(sdf,
          [&](glm::vec2 p) { return glm::mix(top, bottom, std::clamp((p.y - y0) / (y1 - y0), 0.f, 1.f)); });
  }
  // A soft copy of the shape, moved by offset and blurred over `blur` pixels.
  template <class Sdf>
  void shadow(Sdf&& sdf, glm::vec4 colour, float blur, glm::vec2 offset) {
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) {
        glm::vec2 p(x + 0.5f, y + 0.5f);
        float d = sdf(p - offset);
        float t = std::clamp((d + blur) / (2.f * blur), 0.f, 1.f);
        float coverage = 1.f - t * t * (3.f - 2.f * t);
        if (coverage <= 0.f) continue;
        over(x, y, colour, coverage);
      }
  }
  // An outline of the shape `width` pixels wide, centred on its edge.
  template <class Sdf>
  void stroke(Sdf&& sdf, float width, glm::vec4 colour) {
    fill([&](glm::vec2 p) { return std::abs(sdf(p)) - width * 0.5f; }, colour);
  }

  // --- shapes ---
  static float circle(glm::vec2 p, glm::vec2 c, float r) { return glm::length(p - c) - r; }
  static float box(glm::vec2 p, glm::vec2 c, glm::vec2 half, float radius) {
    glm::vec2 q = glm::abs(p - c) - half + glm::vec2(radius);
    return glm::length(glm::max(q, glm::vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - radius;
  }
  // A capsule: the segment a-b grown by halfWidth.
  static float segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float halfWidth) {
    glm::vec2 pa = p - a, ba = b - a;
    float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-6f), 0.f, 1.f);
    return glm::length(pa - ba * h) - halfWidth;
  }
  static float ring(glm::vec2 p, glm::vec2 c, float r, float halfWidth) {
    return std::abs(glm::length(p - c) - r) - halfWidth;
  }
  // Part of a ring between two angles (radians, from +x turning towards +y,
  // that is clockwise on screen), with round ends.
  static float arc(glm::vec2 p, glm::vec2 c, float r, float halfWidth, float from, float to);
  // Any simple polygon, points in order.
  static float polygon(glm::vec2 p, const glm::vec2* points, int count);
  static float triangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    glm::vec2 v[3] = {a, b, c};
    return polygon(p, v, 3);
  }
  // A heart with the notch between its lobes at `c`, 1.2*size wide and
  // 1.1*size tall, point down.
  static float heart(glm::vec2 p, glm::vec2 c, float size);
  // A five-pointed star, point up; inner radius as a fraction of the outer.
  static float star(glm::vec2 p, glm::vec2 c, float outer, float innerRatio);
  // A gear wheel with `teeth` teeth between radii inner and outer.
  static float gear(glm::vec2 p, glm::vec2 c, float inner, float outer, int teeth);

  static float unite(float a, float b) { return std::min(a, b); }
  static float subtract(float a, float b) { return std::max(a, -b); }
  static float intersect(float a, float b) { return std::max(a, b); }

 private:
  void over(int x, int y, glm::vec4 colour, float coverage) {
    float a = colour.a * coverage;
    glm::vec4& d = m_pixels[std::size_t(y) * m_width + x];
    d = glm::vec4(glm::vec3(colour) * a, a) + d * (1.f - a);
  }

  int m_width;
  int m_height;
  std::vector<glm::vec4> m_pixels;
};

}  // namespace engine
