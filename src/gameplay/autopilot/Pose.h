#pragma once
// Poses and paths of the autopilot, in the ground plane: x is world X, y is
// world Z, heading the angle of the vehicle's forward axis from world +X
// towards +Z (counter-clockwise seen from above, so a left turn raises it).

#include <cmath>
#include <glm/glm.hpp>
#include <vector>

namespace autopilot {

struct Pose {
  float x = 0.f, y = 0.f, heading = 0.f;
  glm::vec2 position() const { return {x, y}; }
  glm::vec2 forward() const { return {std::cos(heading), std::sin(heading)}; }
};

// One point of a planned path: the rear axle's pose, the way the bus moves
// there (+1 forward, -1 reverse) and the path's curvature (1/m, + left).
struct PathPoint {
  Pose pose;
  int direction = 1;
  float curvature = 0.f;
  float room = 1e9f;  // metres of room around the body there (filled in by whoever knows)
};

using Path = std::vector<PathPoint>;

inline float wrapAngle(float a) {
  constexpr float kTwoPi = 6.28318530718f;
  a = std::fmod(a, kTwoPi);
  if (a > 3.14159265359f) a -= kTwoPi;
  if (a < -3.14159265359f) a += kTwoPi;
  return a;
}

// Moves a pose `length` metres (negative: backwards) along an arc of
// `curvature` (0 straight).
inline Pose advance(const Pose& p, float curvature, float length) {
  Pose out = p;
  if (std::abs(curvature) < 1e-6f) {
    out.x += length * std::cos(p.heading);
    out.y += length * std::sin(p.heading);
  } else {
    const float h = p.heading + curvature * length;
    out.x += (std::sin(h) - std::sin(p.heading)) / curvature;
    out.y += (std::cos(p.heading) - std::cos(h)) / curvature;
    out.heading = wrapAngle(h);
  }
  return out;
}

}  // namespace autopilot
