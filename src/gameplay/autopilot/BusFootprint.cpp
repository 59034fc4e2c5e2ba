#include "gameplay/autopilot/BusFootprint.h"

#include <algorithm>
#include <cmath>

namespace autopilot {
namespace {
// Points on the outline this far apart: an obstacle narrower than this could
// slip between two of them only inside the body, which a moving body meets
// at its outline first.
constexpr float kOutlineStep = 0.25f;
}  // namespace

glm::vec2 BusFootprint::bodyCentre(const Pose& axle) const {
  return axle.position() + axle.forward() * ((front + rear) * 0.5f);
}

Pose BusFootprint::axleFor(glm::vec2 centre, float heading) const {
  Pose p{centre.x, centre.y, heading};
  const glm::vec2 a = centre - p.forward() * ((front + rear) * 0.5f);
  return {a.x, a.y, heading};
}

float BusFootprint::halfDiagonal() const { return std::hypot((front - rear) * 0.5f, halfWidth); }

float BusFootprint::clearance(const OccupancyGrid& grid, const Pose& axle, float enough, float plenty) const {
  const glm::vec2 f = axle.forward(), left(-f.y, f.x);
  const glm::vec2 centre = bodyCentre(axle);
  const float whole = grid.clearance(centre) - halfDiagonal();
  if (whole >= plenty) return whole;
  // The outline's own margin to the nearest outline point's reading: a taken
  // cell between two points is at most half a step closer than either.
  const float slack = kOutlineStep * 0.5f;
  float least = 1e9f;
  auto at = [&](glm::vec2 p) {
    least = std::min(least, grid.clearance(p) - slack);
    return least < enough;
  };
  const float len = front - rear;
  const int along = std::max(1, int(std::ceil(len / kOutlineStep)));
  const int across = std::max(1, int(std::ceil(2.f * halfWidth / kOutlineStep)));
  const glm::vec2 back = axle.position() + f * rear;
  for (int i = 0; i <= along; ++i) {
    const glm::vec2 p = back + f * (len * float(i) / float(along));
    if (at(p + left * halfWidth) || at(p - left * halfWidth)) return std::max(0.f, least);
  }
  for (int i = 1; i < across; ++i) {
    const glm::vec2 o = left * (halfWidth * (2.f * float(i) / float(across) - 1.f));
    if (at(back + o) || at(back + f * len + o)) return std::max(0.f, least);
  }
  return std::max(0.f, least);
}

}  // namespace autopilot
