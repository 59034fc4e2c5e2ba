#pragma once
// Plans how the bus gets from one pose to another through the free cells of
// an occupancy grid: a search over short arcs driven forwards and backwards
// at a few steering angles (states binned by position and heading), guided by
// the walking distance to the goal around the obstacles, and closed by the
// shortest arcs-and-straights manoeuvre once that one is clear. Every pose of
// a returned path leaves the body at least `minClearance` of room.
//
// Known limit: the search is bounded (`maxExpansions`); a goal it cannot
// reach within that is reported as no path.

#include <optional>
#include <vector>

#include "gameplay/autopilot/BusFootprint.h"
#include "gameplay/autopilot/OccupancyGrid.h"
#include "gameplay/autopilot/Pose.h"

namespace autopilot {

struct Goal {
  Pose axle;           // the rear-axle pose to reach
  bool exact = true;   // false: any pose whose body centre is within `radius` of the goal's
  float radius = 2.f;  // metres, for a goal that is not exact
};

class PathPlanner {
 public:
  struct Settings {
    float turnRadius = 8.f;       // metres at the rear axle; a little wider than the bus can turn
    float step = 1.f;             // metres of one arc of the search
    float minClearance = 0.2f;    // metres the body keeps from anything taken
    float softClearance = 1.2f;   // below this much room a pose costs extra...
    float clearanceWeight = 5.f;  // ...this much per metre driven and metre short
    float reverseWeight = 2.5f;   // a metre reversing costs this many metres forwards...
    float longReverse = 12.f;     // ...and twice that past this many metres in one go
    float switchCost = 10.f;      // each change of direction, in metres
    float againstWeight = 12.f;   // a metre against a one-way road or round a roundabout the wrong way
    float minRun = 2.f;           // metres driven before the direction may change again
    int maxExpansions = 400000;
  };

  PathPlanner(const OccupancyGrid& grid, const BusFootprint& bus, Settings settings);
  PathPlanner(const OccupancyGrid& grid, const BusFootprint& bus) : PathPlanner(grid, bus, Settings{}) {}

  // Points about every 0.25 m from `start` to the goal (the start included),
  // or nothing when no path was found.
  std::optional<Path> plan(const Pose& start, const Goal& goal);
  int expansions() const { return m_expansions; }
  const Settings& settings() const { return m_settings; }

 private:
  struct Node {
    Pose pose;
    float cost = 0.f;
    float run = 0.f;
    int direction = 0;  // 0 only at the start
    float curvature = 0.f;
    int parent = -1;
  };

  void buildHeuristic(glm::vec2 target);
  float heuristic(const Pose& p) const;
  bool reached(const Pose& p, const Goal& goal) const;
  // The arc from `from`, checked: false when it runs into something; `least`
  // is the least room along it.
  bool arcClear(const Pose& from, float curvature, float length, float& least) const;
  std::optional<Path> closeWithManoeuvre(const Node& node, const Goal& goal) const;
  Path trace(int node) const;

  const OccupancyGrid& m_grid;
  BusFootprint m_bus;
  Settings m_settings;
  std::vector<Node> m_nodes;
  int m_expansions = 0;
  // The walking distance to the goal around obstacles, on coarse cells.
  std::vector<float> m_walk;
  int m_walkColumns = 0, m_walkRows = 0;
  float m_walkCell = 0.5f;
};

}  // namespace autopilot
