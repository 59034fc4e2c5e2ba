#pragma once
// What the autopilot knows of the loaded level, read from the scene as it
// stands: the bus's shape (from its body collider and wheels), the free room
// (an occupancy grid of every solid collider the bus could hit and of the
// fail zones, tag "GO"), and the route: the level's checkpoints ("CheckPoints"
// children, in order) and the open bay of "TotalParkings".
//
// Moving things (anything with a rigid body, traffic and walkers tagged
// "traffic") are left out: the autopilot waits for them with its sensors.
// Flat things (the ground, painted lines) and things above the bus are left
// out as well.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gameplay/autopilot/BusFootprint.h"
#include "gameplay/autopilot/OccupancyGrid.h"
#include "gameplay/autopilot/PathPlanner.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"

namespace autopilot {

class LevelMap {
 public:
  // Reads the level around `bus` (the live bus's root object). Fails with a
  // reason (returned, empty map) when the bus or the level's bay is missing.
  static std::unique_ptr<LevelMap> read(engine::World& world, engine::Object& bus, std::string& problem);

  const OccupancyGrid& grid() const { return *m_grid; }
  const BusFootprint& bus() const { return m_bus; }
  // The legs to drive, in order: checkpoints, then the bay (the last, exact).
  const std::vector<Goal>& route() const { return m_route; }
  // The bus stop a leg of the route ends at (a checkpoint the bus must stand
  // at until it hides, see CheckPointGate), or null.
  engine::Object* stopAt(std::size_t leg) const {
    return leg < m_stops.size() ? m_stops[leg].get() : nullptr;
  }
  // Counts what stands in `object` (its solid colliders and its children's)
  // as taken from now on: a halted car the bus must go round.
  void addObstacle(const engine::Object& object);
  // The rear-axle pose of the bus as it stands now.
  Pose busPose(const engine::Object& bus) const;
  // Grid cells are this big, metres.
  static constexpr float kCell = 0.1f;

 private:
  BusFootprint m_bus;
  float m_axleZ = -3.f;  // the rear axle, in the bus's own Z
  std::unique_ptr<OccupancyGrid> m_grid;
  std::vector<Goal> m_route;
  std::vector<engine::Ref<engine::Object>> m_stops;  // by route leg
};

// The ground-plane heading of an object's forward axis.
float headingOf(const engine::Object& o);

}  // namespace autopilot
