/*
 * Swings a camera around a pivot above the target, following pointer drags. Enabling derives yaw
 * and pitch from the camera's present position; after that, lateUpdate() first lets readDrag()
 * change the angles and then rebuilds the position from them. One pointer at a time owns the drag,
 * and m_dragPointer is -1 when none does. The angles are plain degrees, shared by the drag code,
 * the placement and the registered fields.
 */
#include "platform/vehicle/OrbitCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/DrawnPose.h"
#include "platform/vehicle/VehicleTypes.h"

namespace vehicle {

void OrbitCamera::awake() {
  if (target.unset() && object().parentPtr() != nullptr) target = &object().root();
}

engine::Object* OrbitCamera::cameraObject() const {
  if (engine::Object* c = camera.get()) return c;
  if (object().childCount() > 0) return object().childPtr(0);
  return &object();
}

void OrbitCamera::onEnable() {
  m_dragPointer = -1;
  engine::Object* t = target.get();
  engine::Object* cam = cameraObject();
  if (t == nullptr || cam == nullptr || cam == t) return;
  // Points from the camera to the pivot, the same direction lateUpdate() looks along, so the
  // angles below reproduce it.
  glm::vec3 toPivot = DrawnPose::of(*t).position + glm::vec3(0.f, lookHeight, 0.f) - cam->position();
  float flat = std::hypot(toPivot.x, toPivot.z);
  // With the camera on the pivot there is no direction to measure, so the present angles stay.
  if (flat < 1e-3f && std::abs(toPivot.y) < 1e-3f) return;
  yaw = glm::degrees(std::atan2(toPivot.x, toPivot.z));
  // The sign flips because a camera above the pivot looks down: 5 above and 5 away on the level
  // gives 45 degrees. A camera outside the pitch limits moves to the nearer one.
  pitch = std::clamp(glm::degrees(std::atan2(-toPivot.y, flat)), minPitch, maxPitch);
}

void OrbitCamera::readDrag() {
  const auto& pointers = world().input().pointers();
  if (m_dragPointer < 0) {
    engine::UiSystem* ui = world().system<engine::UiSystem>();
    for (const engine::Pointer& p : pointers) {
      if (!p.pressed) continue;
      // Skips only this pointer; another one pressed in the same frame may still start the drag.
      if (ui != nullptr && ui->hitTest(world(), p.position) != nullptr) continue;
      m_dragPointer = p.id;
      m_lastPointer = p.position;
      break;
    }
    // The starting frame only records the position, so the first movement is measured from the
    // press.
    return;
  }
  auto it = std::find_if(pointers.begin(), pointers.end(),
                         [&](const engine::Pointer& p) { return p.id == m_dragPointer; });
  // The pointer may be released or gone from the list; either way the next press can take over.
  if (it == pointers.end() || !it->down) {
    m_dragPointer = -1;
    return;
  }
  glm::vec2 delta = it->position - m_lastPointer;
  m_lastPointer = it->position;
  yaw += delta.x * sensitivity;
  pitch = std::clamp(pitch + delta.y * sensitivity, minPitch, maxPitch);
  // Keeps yaw within -180 to 180 over long drags without changing the view: 190 becomes -170.
  yaw = std::remainder(yaw, 360.f);
}

void OrbitCamera::lateUpdate() {
  readDrag();
  engine::Object* t = target.get();
  engine::Object* cam = cameraObject();
  if (t == nullptr || cam == nullptr || cam == t) return;
  float y = glm::radians(yaw), p = glm::radians(pitch);
  // Unit view direction, with positive pitch looking down. At pitch 30 its y is -0.5, so a
  // distance of 10 puts the camera 5 above the pivot.
  glm::vec3 look(std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p));
  glm::vec3 pivot = DrawnPose::of(*t).position + glm::vec3(0.f, lookHeight, 0.f);
  cam->setPosition(pivot - look * distance);
  cam->lookAt(pivot);
}

namespace {
void describeOrbitCamera(engine::TypeBuilder<OrbitCamera>& t) {
  t.field("target", &OrbitCamera::target);
  t.field("camera", &OrbitCamera::camera);
  t.field("distance", &OrbitCamera::distance);
  t.field("lookHeight", &OrbitCamera::lookHeight);
  t.field("sensitivity", &OrbitCamera::sensitivity);
  t.field("minPitch", &OrbitCamera::minPitch);
  t.field("maxPitch", &OrbitCamera::maxPitch);
  t.field("yaw", &OrbitCamera::yaw);
  t.field("pitch", &OrbitCamera::pitch);
}
}  // namespace

}  // namespace vehicle

void vehicle::registerOrbitCamera(engine::TypeRegistry& registry) {
  engine::registerComponent<vehicle::OrbitCamera>(registry, "OrbitCamera", vehicle::describeOrbitCamera);
}
