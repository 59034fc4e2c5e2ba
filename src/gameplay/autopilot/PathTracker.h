#pragma once
// Follows a planned path with the pedals and the steering, as a driver
// would: the path is cut into runs at each change of direction; within a
// run the steering follows the path's bend and corrects the rear axle's
// offset and heading from it (forwards or backwards), and the pedals hold a
// speed that suits the bends ahead and lets the bus stop on the run's end.
//
// The tracker only computes; the caller reads the vehicle, calls step() once
// a frame and hands the result to the vehicle's input. Changing gear between
// runs is the caller's: step() asks for it with `direction`.

#include <vector>

#include "gameplay/autopilot/Pose.h"

namespace autopilot {

class PathTracker {
 public:
  struct Settings {
    float cruise = 6.5f;        // m/s forwards on a straight
    float reverseSpeed = 2.0f;  // m/s backwards
    float lateralAccel = 1.1f;  // m/s^2 in bends
    float deceleration = 0.9f;  // m/s^2 planned when slowing for a stop
    float arriveSpeed = 0.35f;  // m/s when rolling onto a run's end
    float stopWithin = 0.12f;   // metres short of a run's end that count as there
    float tightSpeed = 1.2f;    // m/s where the body has the least room the planner allows...
    float speedPerRoom = 4.f;   // ...and this much faster per metre more
    float steerLead = 0.35f;    // s: the bend is read this far ahead at the speed driven
    float sideGain = 0.15f;     // 1/m^2: bend per metre beside the path
    float headingGain = 0.8f;   // 1/m: bend per radian pointing away from it
  };
  struct Command {
    float gas = 0.f, brake = 0.f, steer = 0.f;
    int direction = 1;        // the gear the current run needs
    bool finished = false;    // the last run's end is reached
    float offPath = 0.f;      // metres from the path
    float targetSpeed = 0.f;  // m/s
  };

  PathTracker() : PathTracker(Settings{}) {}
  explicit PathTracker(Settings settings) : m_settings(settings) {}

  void setPath(const Path& path);
  bool empty() const { return m_runs.empty(); }
  // One frame: the rear axle's pose, the signed speed along the bus's
  // forward axis (m/s), the steering limit at that speed (radians), the
  // wheelbase, and how far ahead the way is clear (metres; the tracker stops
  // short of a blocked way).
  Command step(const Pose& axle, float speed, float steerLimit, float wheelbase, float clearAhead, float dt);
  // The points of the run being driven from the bus onwards (for sensors).
  const Path& run() const;
  int runIndex() const { return m_run; }
  int closestIndex() const { return m_closest; }

 private:
  struct Run {
    Path points;
    std::vector<float> along;  // metres from the run's start at each point
  };
  float speedLimitAt(const Run& run, int index) const;

  Settings m_settings;
  std::vector<Run> m_runs;
  int m_run = 0;
  int m_closest = 0;
  float m_integral = 0.f;
};

}  // namespace autopilot
