#pragma once
// Drives the live bus through a level by itself: it reads the level (the
// free room, the checkpoints, the open bay), plans a way there with the
// bus's own turning circle, reversing where it must, and follows it with the
// pedals, the steering and the gear buttons, as a player would: every frame
// it fills the bus's VehicleInput, and it changes gear only at a standstill
// through the dashboard's drive and reverse buttons. It stops for traffic
// and walkers on its way (rays along the way ahead, as the traffic's own
// sensors see), and plans again when it is stuck, knocked off its way or put
// back after an incident.
//
// Put it on the bus's root object (next to the VehicleController) once the
// gameplay scene is made. It logs each plan ("autopilot: ...") and keeps a
// few figures of the drive for tests and the docs.

#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gameplay/autopilot/CrossingWatch.h"
#include "gameplay/autopilot/LevelMap.h"
#include "gameplay/autopilot/PathTracker.h"
#include "gameplay/autopilot/TrafficWatch.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

namespace vehicle {
class VehicleController;
}

namespace autopilot {
// A plan made from the map alone (see Autopilot.cpp's computePlan).
struct PlanResult {
  std::optional<Path> path;
  std::size_t planEnd = 0;    // the last route leg it reaches
  std::size_t failedLeg = 0;  // without a path: the leg no way was found to
  double milliseconds = 0.0;
};
}  // namespace autopilot

class Autopilot : public engine::Behaviour {
 public:
  // Plan on a worker thread while the frames go on (a window); clear, plans
  // are made within the frame that asks (headless runs, which must replay).
  bool planInBackground = false;

  void update() override;
  void onDisable() override;
  void onCollisionEnter(const engine::Collision& collision) override;

  // The level is won (parked, or at a finish zone).
  bool completed() const { return m_completed; }
  // Gave up: the level could not be read or no way was found after retries.
  bool failed() const { return !m_problem.empty(); }
  const std::string& problem() const { return m_problem; }
  // Seconds of game time from the first drive to the win.
  float driveSeconds() const { return m_driveSeconds; }
  // The least room the bus body had to anything planned around, metres.
  float leastClearance() const { return m_leastClearance; }
  // The same on the way, up to the park (within kParkingReach metres of the
  // bay's centre: a bus length past the bay and the bay, whose room it sets).
  float leastClearanceOnTheWay() const { return m_leastOnTheWay; }
  // Where the body's centre was then (world X, Z).
  glm::vec2 leastOnTheWayAt() const { return m_leastOnTheWayAt; }
  static constexpr float kParkingReach = 30.f;
  int plans() const { return m_plans; }
  int hits() const { return m_hits; }
  int reversals() const { return m_reversals; }
  float plannedLength() const { return m_plannedLength; }
  // A picture of the level as the autopilot sees it, with its plan and the
  // way it drove (see MapPicture.h); false when there is nothing to show yet
  // or the file cannot be written.
  bool writeMap(const std::filesystem::path& file) const;

 private:
  void startPlan(const autopilot::Pose& from);
  bool takePlan(autopilot::PlanResult result);
  float clearWayAhead(const autopilot::Pose& axle, float speed);
  void changeGear(vehicle::VehicleController& c, int direction);
  void waitForTraffic(float sensed, float speed, float dt);
  void giveUp(const std::string& why);

  std::unique_ptr<autopilot::LevelMap> m_map;
  autopilot::PathTracker m_tracker;
  autopilot::CrossingWatch m_crossings;
  autopilot::TrafficWatch m_traffic;
  std::size_t m_leg = 0;      // the first route leg the current plan drives to
  std::size_t m_planEnd = 0;  // the last route leg the current plan drives to
  bool m_hasPlan = false;
  bool m_completed = false;
  std::string m_problem;
  int m_plans = 0;
  int m_hits = 0;
  int m_failedPlans = 0;
  int m_reversals = 0;
  float m_plannedLength = 0.f;
  float m_driveSeconds = 0.f;
  float m_leastClearance = 1e9f;
  float m_leastOnTheWay = 1e9f;
  glm::vec2 m_leastOnTheWayAt{0.f};
  float m_stuckSeconds = 0.f;
  float m_parkedSeconds = 0.f;
  float m_retryIn = 0.f;
  float m_gearWait = 0.f;
  // Traffic standing in the way: what it is, since when, and whether the
  // map holds it as an obstacle (then a failed plan reads the level afresh).
  engine::Ref<engine::Object> m_blocker;
  glm::vec3 m_blockerAt{0.f};
  float m_blockedSeconds = 0.f;
  bool m_mapHoldsTraffic = false;
  // The plan being made; declared after the map it reads, so it is waited
  // for before the map goes.
  std::future<autopilot::PlanResult> m_pending;
  autopilot::Path m_planned;
  std::vector<glm::vec2> m_driven;
  autopilot::Pose m_lastPose;
  bool m_havePose = false;
};

namespace autopilot {
// The autopilot of the live bus (the object "PlayerCar(Clone)", else the
// first active VehicleController's object), put on it if it has none; null
// when there is no bus.
Autopilot* engage(engine::World& world);
}  // namespace autopilot
