#pragma once
// The bus seen from above, measured from its rear axle (the point the
// planner moves): how far the body reaches behind and ahead of it, its half
// width and the wheelbase. Answers how much room the body has at a pose.

#include "gameplay/autopilot/OccupancyGrid.h"
#include "gameplay/autopilot/Pose.h"

namespace autopilot {

class BusFootprint {
 public:
  float rear = -3.3f;  // metres from the rear axle to the back of the body (negative)
  float front = 8.7f;  // to the front of the body
  float halfWidth = 1.275f;
  float wheelbase = 6.f;

  // The body's centre at a rear-axle pose, and back.
  glm::vec2 bodyCentre(const Pose& axle) const;
  Pose axleFor(glm::vec2 bodyCentre, float heading) const;
  float halfDiagonal() const;

  // The least room around the body at `axle` (metres to the nearest taken
  // cell; 0 when it touches one). It stops looking once the room is known
  // to be below `enough`, and answers at once when the whole body has more
  // than `plenty`.
  float clearance(const OccupancyGrid& grid, const Pose& axle, float enough, float plenty) const;
};

}  // namespace autopilot
