#include "platform/vehicle/OnScreenInput.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/vehicle/ControlSource.h"
#include "platform/vehicle/SteeringSettings.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleTypes.h"

namespace vehicle {

namespace {

void show(const engine::Ref<engine::Object>& o, bool visible) {
  if (engine::Object* p = o.get()) p->setActive(visible);
}

bool hidden(const engine::Ref<engine::Object>& o) {
  engine::Object* p = o.get();
  return p != nullptr && !p->activeSelf();
}

}  // namespace

float OnScreenInput::steering(float left, float right, float wheel, float tilt) {
  return std::clamp(right - left + wheel + tilt, -1.f, 1.f);
}

OnScreenInput::Placement OnScreenInput::placementOf(const engine::Object& o) {
  Placement p;
  if (auto* rt = o.getComponentPtr<engine::RectTransform>()) {
    p.rect = true;
    p.anchorMin = rt->anchorMin();
    p.anchorMax = rt->anchorMax();
    p.pivot = rt->pivot();
    p.anchoredPosition = rt->anchoredPosition();
  }
  p.localPosition = o.localPosition();
  return p;
}

void OnScreenInput::place(engine::Object& o, const Placement& p) {
  auto* rt = o.getComponentPtr<engine::RectTransform>();
  if (rt != nullptr && p.rect) {
    rt->setAnchors(p.anchorMin, p.anchorMax);
    rt->setPivot(p.pivot);
    rt->setAnchoredPosition(p.anchoredPosition);
  } else {
    o.setLocalPosition(p.localPosition);
  }
}

float OnScreenInput::readControl(const engine::Ref<engine::Object>& control) {
  engine::Object* o = control.get();
  if (o == nullptr || !o->activeInHierarchy()) return 0.f;
  if (auto* source = o->getComponentPtr<ControlSource>()) return source->pressed();
  if (auto* button = o->getComponentPtr<engine::Button>()) return button->isHeld() ? 1.f : 0.f;
  return 0.f;
}

void OnScreenInput::setControls(const Controls& controls) {
  gas = controls.gas;
  brake = controls.brake;
  left = controls.left;
  right = controls.right;
  steeringWheel = controls.steeringWheel;
  m_haveBrakeHome = false;
  if (engine::Object* b = brake.get()) {
    m_brakeHome = placementOf(*b);
    m_haveBrakeHome = true;
  }
}

void OnScreenInput::applyScheme() {
  SteeringSettings& s = SteeringSettings::shared();
  engine::Object* b = brake.get();
  if (s.wheel) {
    s.tilt = false;
    if (hidden(steeringWheel) && b != nullptr && m_haveBrakeHome) place(*b, m_brakeHome);
    show(steeringWheel, true);
    show(left, false);
    show(right, false);
  } else if (s.tilt) {
    s.wheel = false;
    if (b != nullptr && left) place(*b, placementOf(*left));
    show(steeringWheel, false);
    show(left, false);
    show(right, false);
  } else {
    show(steeringWheel, false);
    if (hidden(left) && b != nullptr && m_haveBrakeHome) place(*b, m_brakeHome);
    show(left, true);
    show(right, true);
  }
}

namespace {
// A wheel or stick this close to the centre counts as let go.
constexpr float kHeldThreshold = 0.02f;
}  // namespace

OnScreenInput::Channels OnScreenInput::raw() const {
  const engine::Input& in = world().input();
  Channels c;
  c.value[kGas] = readControl(gas);
  c.value[kBrake] = readControl(brake);
  c.value[kLeft] = readControl(left);
  c.value[kRight] = readControl(right);
  c.value[kWheel] = readControl(steeringWheel);
  c.tilt = SteeringSettings::shared().tilt ? in.axis("tilt") : 0.f;
  if (keyboard) {
    auto held = [&](const char* a, const char* b) { return in.key(a) || in.key(b) ? 1.f : 0.f; };
    c.value[kGas] += held("w", "up") + std::max(0.f, in.axis("gas"));
    c.value[kBrake] +=
        std::max(held("s", "down"), in.key("space") ? 1.f : 0.f) + std::max(0.f, in.axis("brake"));
    c.value[kLeft] += held("a", "left");
    c.value[kRight] += held("d", "right");
    c.value[kWheel] += in.axis("steer");
  }
  return c;
}

VehicleInput OnScreenInput::combine(const Channels& raw) const {
  Channels c = raw;
  for (int i = 0; i < kChannels; ++i)
    if (m_letGo[i]) c.value[i] = 0.f;
  VehicleInput out;
  out.gas = std::clamp(c.value[kGas], 0.f, 1.f);
  out.brake = std::clamp(c.value[kBrake], 0.f, 1.f);
  out.steer = steering(c.value[kLeft], c.value[kRight], c.value[kWheel], c.tilt);
  return out;
}

VehicleInput OnScreenInput::gather() const { return combine(raw()); }

void OnScreenInput::releaseHeld() {
  Channels c = raw();
  for (int i = 0; i < kChannels; ++i) m_letGo[i] = std::abs(c.value[i]) > kHeldThreshold;
}

void OnScreenInput::update() {
  applyScheme();
  Channels now = raw();
  for (int i = 0; i < kChannels; ++i)
    if (std::abs(now.value[i]) <= kHeldThreshold) m_letGo[i] = false;
  VehicleInput in = combine(now);
  for (VehicleController* c : VehicleController::enabledControllers())
    if (&c->world() == &world() && c->controllable && !c->aiDriven) c->setInput(in);
}

namespace {
void describeOnScreenInput(engine::TypeBuilder<OnScreenInput>& t) {
  t.field("keyboard", &OnScreenInput::keyboard);
}
}  // namespace

}  // namespace vehicle

void vehicle::registerOnScreenInput(engine::TypeRegistry& registry) {
  engine::registerComponent<vehicle::OnScreenInput>(registry, "OnScreenInput",
                                                    vehicle::describeOnScreenInput);
}
