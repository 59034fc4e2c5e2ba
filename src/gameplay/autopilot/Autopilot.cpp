#include "gameplay/autopilot/Autopilot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>

#include "gameplay/CP.h"
#include "gameplay/DashboardGearKiv.h"
#include "gameplay/Player.h"
#include "gameplay/autopilot/MapPicture.h"
#include "gameplay/autopilot/PathPlanner.h"
#include "gameplay/parking.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/vehicle/VehicleController.h"

using autopilot::Pose;

namespace {

constexpr float kKmh = 3.6f;
// The sensors look this far past the distance the bus needs to stop.
constexpr float kSensorMargin = 7.f;
constexpr float kSensorHeight = 1.f;
// Re-plan when the bus is this far off its way, or has pushed this long without moving.
constexpr float kOffPath = 1.6f;
constexpr float kStuckSeconds = 4.f;
// Parked on the plan's end, the gauge must start filling within this long.
constexpr float kParkSeconds = 4.f;
constexpr int kMaxFailedPlans = 4;
// Traffic this near that stands this long is not going to move for the bus.
constexpr float kBlockedRange = 10.f;
constexpr float kBlockedSeconds = 8.f;

// The traffic object (a car, a walker) an object belongs to, or null.
engine::Object* trafficOf(engine::Object* o) {
  engine::Object* found = nullptr;
  for (; o != nullptr; o = o->parent().get())
    if (o->compareTag("traffic")) found = o;
  return found;
}

}  // namespace

void Autopilot::giveUp(const std::string& why) {
  if (!m_problem.empty()) return;
  m_problem = why;
  engine::log::warning("autopilot: " + why);
}

bool Autopilot::writeMap(const std::filesystem::path& file) const {
  return m_map && autopilot::writeMapPicture(file, m_map->grid(), m_planned, m_driven);
}

// A hit is the autopilot's fault or the level's: say what and where, for
// whoever reads the log of a failed run.
void Autopilot::onCollisionEnter(const engine::Collision& collision) {
  const engine::Object* other = collision.gameObject.get();
  if (other == nullptr || (!other->compareTag("hurdle") && !other->compareTag("traffic"))) return;
  ++m_hits;
  const glm::vec3 at = collision.contacts.empty() ? object().position() : collision.contacts[0].point;
  char buf[200];
  std::snprintf(buf, sizeof buf, "autopilot: hit %s at %.2f %.2f", other->path().c_str(), double(at.x),
                double(at.z));
  engine::log::info(buf);
}

void Autopilot::onDisable() {
  if (auto* c = object().getComponentPtr<vehicle::VehicleController>()) c->releaseInput();
}

namespace {

// A bay is best entered straight: the search aims at a pose this far out
// along the bay's axis, and the last stretch is a straight run in.
constexpr float kApproaches[] = {7.f, 4.f};
// The room a plan keeps, most first: a tighter plan only when no roomier one exists.
constexpr float kRooms[] = {0.22f, 0.12f};

std::optional<autopilot::Path> straight(const autopilot::LevelMap& map, const Pose& from, int direction,
                                        float length, float room) {
  autopilot::Path out;
  const int n = std::max(1, int(std::ceil(length / 0.25f)));
  for (int i = 0; i <= n; ++i) {
    const Pose p = autopilot::advance(from, 0.f, float(direction) * length * float(i) / float(n));
    if (map.bus().clearance(map.grid(), p, room, 1.5f) < room) return std::nullopt;
    out.push_back({p, direction, 0.f});
  }
  return out;
}

float weightedLength(const autopilot::Path& path) {
  float sum = 0.f;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const float d = glm::distance(path[i - 1].pose.position(), path[i].pose.position());
    sum +=
        d * (path[i].direction < 0 ? 2.5f : 1.f) + (path[i].direction != path[i - 1].direction ? 10.f : 0.f);
  }
  return sum;
}

std::optional<autopilot::Path> planLeg(const autopilot::LevelMap& map, const Pose& from,
                                       const autopilot::Goal& goal) {
  using namespace autopilot;
  for (float room : kRooms) {
    PathPlanner::Settings settings;
    settings.minClearance = room;
    PathPlanner planner(map.grid(), map.bus(), settings);
    std::optional<Path> best;
    if (goal.exact) {
      // Into the bay nose first or tail first, whichever way is open and shorter.
      for (float approach : kApproaches) {
        for (int entry : {1, -1}) {
          const Pose before = advance(goal.axle, 0.f, -float(entry) * approach);
          auto last = straight(map, before, entry, approach, room);
          if (!last) continue;
          auto path = planner.plan(from, {before, true, 0.f});
          if (!path) continue;
          path->insert(path->end(), last->begin() + 1, last->end());
          if (!best || weightedLength(*path) < weightedLength(*best)) best = std::move(path);
        }
        if (best) return best;
      }
    }
    if (auto path = planner.plan(from, goal)) return path;
  }
  return std::nullopt;
}

// The whole plan from `from` through the route's legs from `firstLeg` on, up
// to the first bus stop (the rest once the passengers are aboard). Reads only
// the map, so it may run on a worker while the map stands still.
autopilot::PlanResult computePlan(const autopilot::LevelMap& map, Pose from, std::size_t firstLeg) {
  using namespace autopilot;
  const auto started = std::chrono::steady_clock::now();
  PlanResult result;
  const auto& route = map.route();
  Path whole;
  Pose at = from;
  for (std::size_t leg = firstLeg; leg < route.size(); ++leg) {
    auto path = planLeg(map, at, route[leg]);
    if (!path) {
      result.failedLeg = leg;
      return result;
    }
    if (!whole.empty()) path->erase(path->begin());
    whole.insert(whole.end(), path->begin(), path->end());
    at = whole.back().pose;
    result.planEnd = leg;
    // Past a bus stop only once the passengers are aboard: the plan ends there.
    if (map.stopAt(leg) != nullptr) break;
  }
  for (auto& p : whole) p.room = map.bus().clearance(map.grid(), p.pose, -1.f, 1e9f);
  result.path = std::move(whole);
  result.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return result;
}

}  // namespace

void Autopilot::startPlan(const Pose& from) {
  const auto& route = m_map->route();
  // Checkpoints already driven through stay behind.
  if (CP* cp = CP::Instantce.get())
    m_leg = std::min(std::size_t(std::max(0, cp->checkpointsPassed())), route.size() - 1);
  // In a window the search runs beside the frames, so the picture never
  // stops; headless runs plan at once, so a run replays to the frame.
  const autopilot::LevelMap* map = m_map.get();
  const std::size_t first = m_leg;
  m_pending = std::async(planInBackground ? std::launch::async : std::launch::deferred,
                         [map, from, first] { return computePlan(*map, from, first); });
}

bool Autopilot::takePlan(autopilot::PlanResult result) {
  using namespace autopilot;
  const auto& route = m_map->route();
  char buf[160];
  if (!result.path) {
    std::snprintf(buf, sizeof buf, "autopilot: no way found to leg %zu of %zu", result.failedLeg + 1,
                  route.size());
    engine::log::info(buf);
    return false;
  }
  const Path& whole = *result.path;
  float length = 0.f, least = 1e9f;
  int reversals = 0;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    least = std::min(least, whole[i].room);
    if (i == 0) continue;
    length += glm::distance(whole[i - 1].pose.position(), whole[i].pose.position());
    if (whole[i].direction != whole[i - 1].direction) ++reversals;
  }
  m_planEnd = result.planEnd;
  m_tracker.setPath(whole);
  m_planned = whole;
  m_hasPlan = true;
  ++m_plans;
  if (m_plans == 1) {
    m_plannedLength = length;
    m_reversals = reversals;
  }
  std::snprintf(buf, sizeof buf, "autopilot: plan %d, %.1f m with %d reversals, least room %.2f m, %.0f ms",
                m_plans, double(length), reversals, double(least), result.milliseconds);
  engine::log::info(buf);
  return true;
}

float Autopilot::clearWayAhead(const Pose& axle, float speed) {
  auto* physics = world().system<engine::PhysicsSystem>();
  if (physics == nullptr) return 1e9f;
  const autopilot::BusFootprint& bus = m_map->bus();
  const autopilot::Path& run = m_tracker.run();
  if (run.empty()) return 1e9f;
  const int dir = run.front().direction;
  const float range = speed * speed / 3.f + kSensorMargin;
  // The body's leading edge, then the same edge at points further along the way.
  auto edge = [&](const Pose& p, float side) {
    const glm::vec2 f = p.forward(), left(-f.y, f.x);
    const float reach = dir > 0 ? bus.front + 0.3f : bus.rear - 0.3f;
    const glm::vec2 q = p.position() + f * reach + left * side;
    return glm::vec3(q.x, kSensorHeight, q.y);
  };
  float nearest = 1e9f;
  // Five rays across the body, so a walker cannot slip between two.
  for (float across : {-1.f, -0.5f, 0.f, 0.5f, 1.f}) {
    const float side = across * (bus.halfWidth - 0.1f);
    glm::vec3 from = edge(axle, side);
    float travelled = 0.f;
    glm::vec2 last = axle.position();
    for (std::size_t j = std::size_t(m_tracker.closestIndex()); j < run.size() && travelled < range; j += 6) {
      travelled += glm::distance(last, run[j].pose.position());
      last = run[j].pose.position();
      const glm::vec3 to = edge(run[j].pose, side);
      const glm::vec3 d = to - from;
      const float len = glm::length(d);
      if (len < 0.5f) continue;
      engine::RaycastHit hit;
      if (physics->raycast(from, d, hit, len))
        if (engine::Object* traffic = trafficOf(hit.object.get())) {
          const float at = travelled - len + hit.distance;
          if (at < nearest) {
            nearest = at;
            m_blocker = engine::Ref<engine::Object>(traffic);
          }
          break;
        }
      from = to;
    }
  }
  return std::max(0.f, nearest);
}

void Autopilot::changeGear(vehicle::VehicleController& c, int direction) {
  if (m_gearWait > 0.f) return;
  m_gearWait = 1.f;
  // The dashboard's buttons, as a player presses them; a bare controller
  // (a test scene) changes gear itself.
  if (auto* gear = world().findComponent<DashboardGearKiv>()) {
    if (direction < 0)
      gear->ChangeGearKiv_R();
    else
      gear->ChangeGearKiv_D();
  } else {
    c.changeGear(direction < 0 ? -1 : 0);
  }
}

void Autopilot::update() {
  auto* controller = object().getComponentPtr<vehicle::VehicleController>();
  if (controller == nullptr || !m_problem.empty()) return;
  const float dt = world().time().deltaTime;
  m_gearWait = std::max(0.f, m_gearWait - dt);

  auto* player = object().getComponentPtr<Player>();
  const bool parked = parking::instance && parking::instance->completed();
  if (m_completed || parked || (player != nullptr && player->gameComplete())) {
    m_completed = true;
    vehicle::VehicleInput hold;
    hold.brake = 1.f;
    controller->holdInput(hold, 0.25f);
    return;
  }
  if (player != nullptr && player->gameOver()) {
    giveUp("the level was lost");
    return;
  }
  if (!m_map) {
    std::string problem;
    m_map = autopilot::LevelMap::read(world(), object(), problem);
    if (!m_map) {
      giveUp("cannot read the level: " + problem);
      return;
    }
    m_crossings.read(world());
    m_traffic.read(world());
  }
  const Pose pose = m_map->busPose(object());
  // Put back after an incident, or moved by something else: start afresh.
  if (m_havePose && glm::distance(pose.position(), m_lastPose.position()) > 3.f) m_hasPlan = false;
  m_lastPose = pose;
  m_havePose = true;
  if (m_driven.empty() || glm::distance(m_driven.back(), pose.position()) > 0.3f)
    m_driven.push_back(pose.position());
  m_traffic.observe(dt);
  if (!controller->controllable || !controller->ready()) return;

  if (!m_hasPlan) {
    if (!m_pending.valid()) {
      m_retryIn -= dt;
      if (m_retryIn > 0.f) return;
      startPlan(pose);
    }
    if (m_pending.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
      // Planning: stand still until the way is known.
      vehicle::VehicleInput hold;
      hold.brake = 1.f;
      controller->holdInput(hold, 0.25f);
      return;
    }
    if (!takePlan(m_pending.get())) {
      if (m_mapHoldsTraffic) {
        // No way round the traffic: forget it and wait for it to move.
        m_map.reset();
        m_mapHoldsTraffic = false;
        return;
      }
      if (++m_failedPlans >= kMaxFailedPlans) giveUp("no way through the level");
      m_retryIn = 1.f;
      return;
    }
    m_stuckSeconds = m_parkedSeconds = 0.f;
  }
  m_driveSeconds += dt;

  const float speed = controller->speedKmh() / kKmh;
  const float limit = glm::radians(controller->steerAngleLimit(controller->speedKmh()));
  // The tracker keeps 2 m short of what it is told is ahead.
  const float waitAt = std::min(m_crossings.limit(m_tracker.run(), m_tracker.closestIndex(), m_map->bus()),
                                m_traffic.limit(m_tracker.run(), m_tracker.closestIndex(), m_map->bus()));
  const float sensed = clearWayAhead(pose, std::abs(speed));
  const float ahead = std::min(sensed, waitAt + 2.f);
  waitForTraffic(sensed, speed, dt);
  autopilot::PathTracker::Command cmd = m_tracker.step(pose, speed, limit, m_map->bus().wheelbase, ahead, dt);
  if (engine::Object* stop = m_map->stopAt(m_planEnd); stop != nullptr && cmd.finished) {
    // At the stop: stand on the brake until it is passed, then on to the rest.
    vehicle::VehicleInput hold;
    hold.brake = 1.f;
    controller->holdInput(hold, 0.25f);
    if (!stop->activeInHierarchy()) {
      m_leg = m_planEnd + 1;
      m_hasPlan = false;
    }
    return;
  }

  vehicle::VehicleInput in;
  in.gas = cmd.gas;
  in.brake = cmd.brake;
  in.steer = cmd.steer;
  if (controller->direction() != cmd.direction) {
    // Gears change at a standstill, on the brake.
    in.gas = 0.f;
    in.brake = 1.f;
    if (std::abs(speed) < 0.1f && !controller->shifting()) changeGear(*controller, cmd.direction);
  }
  if (controller->shifting()) in.gas = 0.f;
  controller->holdInput(in, 0.25f);

  const float room = m_map->bus().clearance(m_map->grid(), pose, -1.f, 1e9f);
  m_leastClearance = std::min(m_leastClearance, room);
  const autopilot::BusFootprint& body = m_map->bus();
  const glm::vec2 centre = body.bodyCentre(pose);
  if (glm::distance(centre, body.bodyCentre(m_map->route().back().axle)) > kParkingReach &&
      room < m_leastOnTheWay) {
    m_leastOnTheWay = room;
    m_leastOnTheWayAt = centre;
  }

  // Watch for being stuck, off the way, or on the end without the gauge filling.
  const bool pushing = cmd.gas > 0.3f && std::abs(speed) < 0.15f && ahead > 5.f;
  m_stuckSeconds = pushing ? m_stuckSeconds + dt : 0.f;
  m_parkedSeconds = cmd.finished ? m_parkedSeconds + dt : 0.f;
  if (m_stuckSeconds > kStuckSeconds || cmd.offPath > kOffPath || m_parkedSeconds > kParkSeconds) {
    char buf[120];
    std::snprintf(buf, sizeof buf, "autopilot: planning again (%s)",
                  m_parkedSeconds > kParkSeconds ? "not parked at the end"
                  : cmd.offPath > kOffPath       ? "off the way"
                                                 : "stuck");
    engine::log::info(buf);
    m_hasPlan = false;
  }
}

// Traffic that stands in the way for long waits for the bus itself (a car
// halted by the bus in its sensor): the bus goes round it.
void Autopilot::waitForTraffic(float sensed, float speed, float dt) {
  if (m_pending.valid()) return;  // the map stands still while a plan is made
  engine::Object* blocker = m_blocker.get();
  const bool waiting = blocker != nullptr && sensed < kBlockedRange && std::abs(speed) < 0.2f;
  if (!waiting || glm::distance(blocker->position(), m_blockerAt) > 0.5f) {
    m_blockedSeconds = 0.f;
    if (blocker != nullptr) m_blockerAt = blocker->position();
    return;
  }
  m_blockedSeconds += dt;
  if (m_blockedSeconds < kBlockedSeconds) return;
  engine::log::info("autopilot: planning round " + blocker->path() + ", which stands in the way");
  m_map->addObstacle(*blocker);
  m_mapHoldsTraffic = true;
  m_blockedSeconds = 0.f;
  m_hasPlan = false;
}

namespace autopilot {

::Autopilot* engage(engine::World& world) {
  engine::Object* bus = world.find("PlayerCar(Clone)").get();
  if (bus == nullptr)
    if (auto* c = world.findComponent<vehicle::VehicleController>()) bus = &c->object();
  if (bus == nullptr) return nullptr;
  if (auto* existing = bus->getComponentPtr<::Autopilot>()) return existing;
  return bus->addComponent<::Autopilot>();
}

}  // namespace autopilot
