#pragma once
// Where the bus must wait for walkers: the level's stop sensors (DrawLine,
// at crossings) halt every walker and car while the bus stands in their ray,
// so a bus that stops in the ray with a walker on the road in front of it
// waits for ever. A driver waits before the crossing instead: while a walker
// is on the road part of a sensor's ray, the bus stops short of the ray.
//
// The road part of a ray runs from its origin to the first solid thing it
// meets (the target post across the road). Read the level with read() once
// it is made; limit() is cheap enough for every frame.

#include <vector>

#include "gameplay/autopilot/BusFootprint.h"
#include "gameplay/autopilot/Pose.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"

namespace autopilot {

class CrossingWatch {
 public:
  void read(engine::World& world);
  // How far (metres along `run` from point `from`) the bus may drive before
  // its leading edge reaches a busy crossing's ray; a large number when no
  // crossing ahead is busy, or when the bus already stands in one.
  float limit(const Path& run, int from, const BusFootprint& bus) const;
  std::size_t crossings() const { return m_rays.size(); }

 private:
  struct Ray {
    glm::vec2 origin, direction;  // unit direction
    float length;
  };
  bool busy(const Ray& ray) const;

  std::vector<Ray> m_rays;
  std::vector<engine::Ref<engine::Object>> m_walkers;
};

}  // namespace autopilot
