#pragma once
// Gaps in traffic that crosses the bus's way: a car seen from the side is
// not in the bus's forward rays until it is too late. Every frame the
// watch follows each traffic car (a TraficAI that is not a walker) and
// guesses where it will be over the next few seconds, along the road it is
// on (round a roundabout too), as a driver at a junction does; while a
// moving car will pass through the stretch the bus is
// about to enter, the bus waits short of it. A car that stands (halted by the
// bus, or queueing) is left to the forward rays, so the bus and a car never
// wait for each other.

#include <vector>

#include "gameplay/autopilot/BusFootprint.h"
#include "gameplay/autopilot/Pose.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"

class TraficAI;

namespace autopilot {

class TrafficWatch {
 public:
  void read(engine::World& world);
  // Once a frame, after the world moved: the cars' speeds.
  void observe(float dt);
  // How far (metres along `run` from point `from`) the rear axle may go before
  // the body's front enters the way of a passing car; a large number when no
  // car is coming, or when the front is already in its way.
  float limit(const Path& run, int from, const BusFootprint& bus) const;

 private:
  struct Car {
    engine::Ref<engine::Object> object;
    TraficAI* ai = nullptr;
    glm::vec2 position{0.f}, velocity{0.f};
    bool seen = false;
  };
  std::vector<Car> m_cars;
};

}  // namespace autopilot
