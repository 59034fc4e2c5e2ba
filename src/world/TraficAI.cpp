/*
 * Drives an object round a list of waypoints. awake() fills the list from the children of Points,
 * start() then aims at the first one, and each update() turns and moves towards `destination` and
 * picks the next point on arrival. `index` and `destination` carry the place on the route between
 * frames; pointAhead() reads them to look along the route without changing them.
 */
#include "world/TraficAI.h"

#include "platform/engine/Log.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "world/WorldTypes.h"

void TraficAI::awake() {
  const std::size_t children = Points->childCount();
  // The list keeps its size: 6 children and 4 slots fill 4 and warn, while slots beyond the
  // children keep what they held.
  const std::size_t filled = std::min(children, wayPoints.size());
  for (std::size_t i = 0; i < filled; ++i) wayPoints[i] = Points->child(i);
  if (filled < children)
    engine::log::warning("TraficAI on '" + object().path() + "': wayPoints holds " +
                         std::to_string(wayPoints.size()) + " of the " + std::to_string(children) +
                         " points of '" + Points->path() + "'; the rest are not driven");
}

void TraficAI::start() {
  canIMove = true;
  index = 0;
  cc = object().getComponent<engine::CharacterController>();
  destination = wayPoints.empty() ? engine::Ref<engine::Object>() : wayPoints[0];
}

void TraficAI::update() {
  engine::Object* target = destination.get();
  if (target == nullptr) return;  // no route to drive
  if (canIMove) QuickMove(*target);
  const float distance = glm::distance(object().position(), target->position());
  if (distance < kArrivalDistance) {
    const int length = static_cast<int>(wayPoints.size());
    // Past the last point index reaches length while destination stays: with 3 points it goes from
    // 2 to 3, and the next update within arrival distance sets 0 and aims at the first again.
    if (index < length)
      ++index;
    else
      index = 0;
    if (index < length) destination = wayPoints[static_cast<std::size_t>(index)];
  }
  if (!Human) Rotate_Tyer();
}

void TraficAI::QuickMove(engine::Object& t) {
  engine::Object& self = object();
  const float dt = world().time().deltaTime;
  const glm::vec3 toTarget = t.position() - self.position();
  des = toTarget;
  // The body turns about the vertical only: a waypoint a little below the
  // body (they lie on the road, the body rides on its capsule) would tip the
  // nose down, and with it the forward sensor, whose ray would then meet the
  // road a few tens of metres ahead instead of what stands ahead of the car.
  const glm::vec3 level(toTarget.x, 0.f, toTarget.z);
  // A waypoint straight above or below gives no level direction, and normalising a zero vector
  // would yield NaN.
  if (glm::dot(level, level) > 1e-12f) {
    glm::vec3 look = glm::normalize(level);
    glm::vec3 up(0.f, 1.f, 0.f);
    // Capped at 1, so a long frame ends on the target heading instead of overshooting it.
    const float fraction = glm::clamp(dt * static_cast<float>(rotationSpeed), 0.f, 1.f);
    // Normalised lerp along the shorter arc, as a quaternion lerp does.
    glm::quat from = self.rotation();
    glm::quat to = glm::quatLookAtLH(look, up);
    // q and -q are the same rotation; a negative dot product means the blend would go the long way
    // round.
    if (glm::dot(from, to) < 0.f) to = -to;
    self.setRotation(glm::normalize(from * (1.f - fraction) + to * fraction));
  }
  const float len = glm::length(des);
  des = len > 0.f ? des / len : glm::vec3(0.f);
  // Applied after normalising, so it takes nothing from the horizontal part; des is rebuilt on
  // each call, so the pull does not build up.
  des.y -= dt * static_cast<float>(gravity);
  cc->move(des * dt * speed);
}

glm::vec3 TraficAI::pointAhead(float metres) const {
  glm::vec3 at = object().position();
  const int length = static_cast<int>(wayPoints.size());
  const engine::Object* next = destination.get();
  if (length == 0 || next == nullptr) return at;
  // index may equal length after the last point, while destination is still that point.
  int i = std::min(index, length - 1);
  // Uses up the distance leg by leg at the object's own height: with legs of 4 m and 10 m, 9 m
  // ahead spends 4 and ends 5 / 10 along the second. The step limit ends the loop when the points
  // coincide.
  for (int step = 0; step <= length && metres > 0.f; ++step) {
    const glm::vec3 target(next->position().x, at.y, next->position().z);
    const float d = glm::distance(at, target);
    if (d >= metres) return at + (target - at) * (metres / d);
    metres -= d;
    at = target;
    i = (i + 1) % length;
    next = wayPoints[static_cast<std::size_t>(i)].get();
    if (next == nullptr) break;
  }
  return at;
}

void TraficAI::Rotate_Tyer() {
  for (const auto& wheel : tyer) wheel->rotate(glm::vec3(kWheelStepDegrees, 0.f, 0.f));
}

namespace {
void describe(engine::TypeBuilder<TraficAI>& t) {
  t.field("tyer", &TraficAI::tyer)
      .field("Tyer_speed", &TraficAI::Tyer_speed)
      .field("Points", &TraficAI::Points)
      .field("wayPoints", &TraficAI::wayPoints)
      .field("gravity", &TraficAI::gravity)
      .field("rotationSpeed", &TraficAI::rotationSpeed)
      .field("check", &TraficAI::check)
      .field("speed", &TraficAI::speed)
      .field("cc", &TraficAI::cc)
      .field("des", &TraficAI::des)
      .field("destination", &TraficAI::destination)
      .field("canIMove", &TraficAI::canIMove)
      .field("index", &TraficAI::index)
      .field("Human", &TraficAI::Human)
      .method("Rotate_Tyer", &TraficAI::Rotate_Tyer);
}
}  // namespace
void registerTraficAI(engine::TypeRegistry& registry) {
  engine::registerComponent<TraficAI>(registry, "TraficAI", describe);
}
