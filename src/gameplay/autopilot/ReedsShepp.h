#pragma once
// The shortest way between two poses for a vehicle that turns no tighter
// than a radius and may drive both ways: arcs and straights, with reversing
// where it pays. Used by the planner to close the last stretch to a goal
// exactly. Covers the families of three and four parts (curve-straight-curve,
// three curves, two curves then a straight and a curve, both ways round);
// every candidate is checked by driving it, so a wrong one is never returned.

#include <optional>
#include <vector>

#include "gameplay/autopilot/Pose.h"

namespace autopilot {

class ReedsShepp {
 public:
  struct Part {
    int turn = 0;        // +1 left, -1 right, 0 straight
    float length = 0.f;  // metres, negative when reversing
  };
  using Parts = std::vector<Part>;

  // The shortest path found from `from` to `to`, or nothing.
  static std::optional<Parts> shortest(const Pose& from, const Pose& to, float radius);
  static float length(const Parts& parts);
  // Points every `step` metres along the parts (ends included), for the
  // rear axle starting at `from`.
  static Path sample(const Pose& from, const Parts& parts, float radius, float step);
};

}  // namespace autopilot
