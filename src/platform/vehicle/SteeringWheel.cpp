/*
 * Turns the movement of one pointer about the wheel's centre into a clamped angle, which pressed()
 * hands on as a fraction. The readers and lateUpdate() go through sync(), which does the frame's
 * work on the first call and returns at once on later ones. It picks a pointer, lets follow() add
 * that pointer's turn, and springs the angle back while nobody holds the wheel.
 */
#include "platform/vehicle/SteeringWheel.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleTypes.h"

namespace vehicle {

float SteeringWheel::pressed() const { return angle() / maxAngle; }

float SteeringWheel::angle() const {
  sync();
  return m_angle;
}

bool SteeringWheel::held() const {
  sync();
  return m_pointer >= 0;
}

void SteeringWheel::letGo() const {
  m_pointer = -1;
  m_haveReference = false;
}

// Adds the change of the pointer's angle since the last call, so taking hold never makes the wheel
// jump: the first call outside the dead zone only stores a reference.
void SteeringWheel::follow(glm::vec2 position, glm::vec2 centre, float deadRadius) const {
  glm::vec2 d = position - centre;
  if (glm::length(d) < deadRadius) {
    m_haveReference = false;
    return;
  }
  // Screen y points down, so this angle grows clockwise.
  float a = glm::degrees(std::atan2(d.y, d.x));
  if (m_haveReference) {
    // Takes the short way round where atan2 wraps. From 170 to -170 degrees the difference is
    // -340; adding 540 gives 200, the remainder is 200, and less 180 that is a turn of +20.
    float turn = std::fmod(a - m_reference + 540.f, 360.f) - 180.f;
    m_angle = std::clamp(m_angle + turn, -maxAngle.value(), maxAngle.value());
  }
  m_reference = a;
  m_haveReference = true;
}

void SteeringWheel::sync() const {
  if (!isActiveAndEnabled()) return;
  engine::World& w = world();
  long long frame = w.time().frameCount;
  if (frame == m_syncedFrame) return;
  m_syncedFrame = frame;

  engine::Object& self = object();
  auto* rt = self.getComponentPtr<engine::RectTransform>();
  const std::vector<engine::Pointer>& pointers = w.input().pointers();
  if (m_pointer < 0 && rt != nullptr) {
    engine::UiRect r = rt->rect();
    auto* ui = w.system<engine::UiSystem>();
    for (const engine::Pointer& p : pointers) {
      if (!p.pressed || !r.contains(p.position)) continue;
      // Whatever the UI puts over the wheel there gets the finger instead.
      engine::Object* top = ui ? ui->hitTest(w, p.position) : nullptr;
      // A hit on one of the wheel's own children still counts as the wheel.
      if (top != nullptr && top != &self && !top->isDescendantOf(self)) continue;
      m_pointer = p.id;
      m_haveReference = false;
      break;
    }
  }
  if (m_pointer >= 0) {
    auto it = std::find_if(pointers.begin(), pointers.end(),
                           [&](const engine::Pointer& p) { return p.id == m_pointer; });
    if (it == pointers.end() || rt == nullptr) {
      letGo();  // a lost touch
    } else {
      engine::UiRect r = rt->rect();
      follow(it->position, r.center(), kDeadZone * 0.5f * std::min(r.width, r.height));
      // Checked after follow(), so the movement of the frame in which the finger lifts still
      // counts.
      if (!it->down) letGo();
    }
  }
  if (m_pointer < 0) {
    // Real time: the wheel is a control under the finger, not part of the game's clock.
    float step = returnSpeed * w.time().unscaledDeltaTime;
    // Stops exactly at 0 instead of swinging past it. At 720 degrees per second and a 0.02 s frame
    // the step is 14.4, so 20 becomes 5.6 and then 0.
    m_angle = std::abs(m_angle) <= step ? 0.f : m_angle - std::copysign(step, m_angle);
  }
}

void SteeringWheel::lateUpdate() {
  sync();
  // The UI turns counter-clockwise for a positive angle about Z.
  object().setLocalRotation(glm::angleAxis(glm::radians(-m_angle), glm::vec3(0.f, 0.f, 1.f)));
}

void SteeringWheel::onDisable() {
  letGo();
  m_angle = 0.f;
  object().setLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
}

namespace {
void describeSteeringWheel(engine::TypeBuilder<SteeringWheel>& t) {
  t.field("maxAngle", &SteeringWheel::maxAngle);
  t.field("returnSpeed", &SteeringWheel::returnSpeed);
}
}  // namespace

}  // namespace vehicle

void vehicle::registerSteeringWheel(engine::TypeRegistry& registry) {
  engine::registerComponent<vehicle::SteeringWheel>(registry, "SteeringWheel",
                                                    vehicle::describeSteeringWheel);
}
