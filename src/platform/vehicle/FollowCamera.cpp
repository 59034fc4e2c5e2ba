/*
 * Places a camera object relative to a vehicle once per frame, after the vehicle's drawn pose is
 * known. lateUpdate() and snap() both go through place(), which either fixes the camera to the
 * dashboard point or eases a stored heading and position towards the spot behind the target. The
 * m_placed flag links the methods: while it is false, the next frame in the Normal view jumps
 * instead of easing.
 */
#include "platform/vehicle/FollowCamera.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/vehicle/DrawnPose.h"
#include "platform/vehicle/VehicleTypes.h"

namespace vehicle {

namespace {

float wrapAngle(float a) {
  const float twoPi = glm::two_pi<float>();
  a = std::fmod(a + glm::pi<float>(), twoPi);
  if (a < 0.f) a += twoPi;
  return a - glm::pi<float>();
}

float yawOf(const glm::vec3& forward) { return std::atan2(forward.x, forward.z); }

// Frame-rate independent easing factor.
float ease(float rate, float dt) { return rate > 0.f ? 1.f - std::exp(-rate * dt) : 1.f; }

}  // namespace

void FollowCamera::awake() {
  if (target.unset() && object().parentPtr() != nullptr) target = &object().root();
}

engine::Object* FollowCamera::cameraObject() const {
  if (engine::Object* c = camera.get()) return c;
  if (object().childCount() > 0) return object().childPtr(0);
  return &object();
}

// Dashboard placement does not update the eased heading and position, so they are stale on the way
// back to Normal.
void FollowCamera::nextView() {
  m_view = m_view == View::Normal ? View::Dashboard : View::Normal;
  if (m_view == View::Normal) m_placed = false;  // come back behind the bus, not from the seat
}

// The zero time step has no effect, because an instant placement skips the easing.
void FollowCamera::snap() { place(0.f, true); }

void FollowCamera::onEnable() { m_placed = false; }

void FollowCamera::lateUpdate() { place(world().time().deltaTime, !m_placed); }

void FollowCamera::place(float dt, bool instant) {
  engine::Object* t = target.get();
  engine::Object* cam = cameraObject();
  // Without a separate camera object there is nothing to place; moving the target itself would
  // drag the vehicle along.
  if (t == nullptr || cam == nullptr || cam == t) return;
  const DrawnPose pose = DrawnPose::of(*t);
  if (m_view == View::Dashboard) {
    cam->setPositionAndRotation(pose.point(dashboardOffset), pose.rotation);
    return;
  }
  const glm::vec3 pivot = pose.position;
  const float wanted = yawOf(pose.forward());
  if (instant) {
    m_yaw = wanted;
  } else {
    // Wrapping the difference makes the camera turn the short way round. From 3.0 to -3.0 the raw
    // difference is -6.0, which wraps to about 0.28, so the heading carries on past pi instead of
    // swinging back through zero.
    m_yaw = wrapAngle(m_yaw + wrapAngle(wanted - m_yaw) * ease(rotationDamping, dt));
  }
  // This is the level unit vector along the eased heading, so subtracting it puts the camera
  // behind the target whatever the vehicle's pitch or roll.
  glm::vec3 back(std::sin(m_yaw), 0.f, std::cos(m_yaw));
  glm::vec3 desired = pivot - back * distance + glm::vec3(0.f, height, 0.f);
  m_position = instant ? desired : glm::mix(m_position, desired, ease(damping, dt));
  // Set only after a real Normal placement, so a jump stays pending while the target is missing.
  m_placed = true;
  cam->setPosition(m_position);
  cam->lookAt(pivot + glm::vec3(0.f, lookHeight, 0.f));
}

namespace {
void describeFollowCamera(engine::TypeBuilder<FollowCamera>& t) {
  t.field("target", &FollowCamera::target);
  t.field("camera", &FollowCamera::camera);
  t.field("distance", &FollowCamera::distance);
  t.field("height", &FollowCamera::height);
  t.field("lookHeight", &FollowCamera::lookHeight);
  t.field("damping", &FollowCamera::damping);
  t.field("rotationDamping", &FollowCamera::rotationDamping);
  t.field("dashboardOffset", &FollowCamera::dashboardOffset);
  t.method("nextView", &FollowCamera::nextView);
}
}  // namespace

}  // namespace vehicle

void vehicle::registerFollowCamera(engine::TypeRegistry& registry) {
  engine::registerComponent<vehicle::FollowCamera>(registry, "FollowCamera", vehicle::describeFollowCamera);
}
