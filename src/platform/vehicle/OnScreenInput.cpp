/*
 * Merges touch controls, keys, controller and tilt into one vehicle input and sends it to the
 * player's vehicles. Each frame inputUpdate() applies the steering scheme, takes one raw()
 * reading, clears the let-go marks of controls now at rest, and passes the reading through
 * combine(). The marks are set by releaseHeld() and are the state that carries over between
 * frames. setControls() records the brake's placement, which the scheme later uses to undo its own
 * move of the brake.
 */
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

// Looks at the object's own active flag, not its parents', and a null reference does not count as
// hidden.
bool hidden(const engine::Ref<engine::Object>& o) {
  engine::Object* p = o.get();
  return p != nullptr && !p->activeSelf();
}

}  // namespace

// Opposite inputs cancel and the sum is clamped: left 1 with wheel -0.5 gives -1.5, which becomes
// -1.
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

// The UI layout is used only if both the source and this object have a RectTransform; otherwise
// the local position is copied.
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

// A missing or inactive control reads as 0, so controls hidden by the scheme stop contributing. A
// ControlSource takes precedence over a Button on the same object.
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
  // Forget the old layout's home first, so a layout without a brake does not keep it. The brake
  // must be at its normal place when it is bound.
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
    // Tested before the wheel is shown below, so the brake is put back only on the frame the
    // scheme changes, not on every frame.
    if (hidden(steeringWheel) && b != nullptr && m_haveBrakeHome) place(*b, m_brakeHome);
    show(steeringWheel, true);
    show(left, false);
    show(right, false);
  } else if (s.tilt) {
    s.wheel = false;
    // The left button's placement is readable even though the button is hidden, so this can repeat
    // every frame.
    if (b != nullptr && left) place(*b, placementOf(*left));
    show(steeringWheel, false);
    show(left, false);
    show(right, false);
  } else {
    show(steeringWheel, false);
    // A hidden left button means another scheme was active, so this too must run before the button
    // is shown.
    if (hidden(left) && b != nullptr && m_haveBrakeHome) place(*b, m_brakeHome);
    show(left, true);
    show(right, true);
  }
}

namespace {
// A pedal, key or stick this close to rest counts as let go.
constexpr float kHeldThreshold = 0.02f;
}  // namespace

OnScreenInput::OnScreenInput() { readsInput(); }

// Reads every source without applying the let-go marks. Steering is split into two channels that
// are never negative, so each side can be held and let go separately.
OnScreenInput::Channels OnScreenInput::raw() {
  Channels c;
  c.tilt = SteeringSettings::shared().tilt ? world().input().axis(engine::Input::kTiltAxis) : 0.f;
  // Tilt is passed as 0 here and kept in its own field, so releaseHeld() cannot silence it. With
  // left held and the wheel at 0.25 the result is -0.75, giving 0.75 on the left channel and 0 on
  // the right.
  const float touchSteer = steering(readControl(left), readControl(right), readControl(steeringWheel), 0.f);
  const float touchGas = readControl(gas);
  const float touchBrake = readControl(brake);
  if (!keyboard) {
    c.value[kGas] = touchGas;
    c.value[kBrake] = touchBrake;
    c.value[kLeft] = std::max(0.f, -touchSteer);
    c.value[kRight] = std::max(0.f, touchSteer);
    return c;
  }
  // The touch controls take part in the actions, so whoever asks sees them
  // too; each action is the most any of its inputs gives.
  engine::InputMap& actions = world().actions();
  // The touch values go in before the actions are read back, so this frame's touches are included.
  actions.setTouch(engine::Action::Gas, touchGas);
  actions.setTouch(engine::Action::Brake, touchBrake);
  actions.setTouch(engine::Action::SteerLeft, std::max(0.f, -touchSteer));
  actions.setTouch(engine::Action::SteerRight, std::max(0.f, touchSteer));
  c.value[kGas] = actions.value(engine::Action::Gas);
  c.value[kBrake] = actions.value(engine::Action::Brake);
  c.value[kLeft] = actions.value(engine::Action::SteerLeft);
  c.value[kRight] = actions.value(engine::Action::SteerRight);
  return c;
}

// Works on a copy and leaves the marks alone. Marked channels count as 0, while tilt is always
// added: right at 1 with tilt 0.3 is clamped to 1, but gives 0.3 once right is marked.
VehicleInput OnScreenInput::combine(const Channels& raw) const {
  Channels c = raw;
  for (int i = 0; i < kChannels; ++i)
    if (m_letGo[i]) c.value[i] = 0.f;
  VehicleInput out;
  out.gas = std::clamp(c.value[kGas], 0.f, 1.f);
  out.brake = std::clamp(c.value[kBrake], 0.f, 1.f);
  out.steer = std::clamp(c.value[kRight] - c.value[kLeft] + c.tilt, -1.f, 1.f);
  return out;
}

// Does not clear let-go marks or apply the steering scheme; inputUpdate() does both.
VehicleInput OnScreenInput::gather() { return combine(raw()); }

void OnScreenInput::releaseHeld() {
  Channels c = raw();
  // Rewrites every mark, so a control at rest now is unmarked even if an earlier call had marked
  // it.
  for (int i = 0; i < kChannels; ++i) m_letGo[i] = std::abs(c.value[i]) > kHeldThreshold;
}

void OnScreenInput::inputUpdate() {
  // Comes before the reading, because showing or hiding a control decides whether it is read at
  // all.
  applyScheme();
  Channels now = raw();
  // One frame at or below the threshold ends the let-go state, and the next press counts again.
  // This runs before combine(), so the marks match the reading being sent.
  for (int i = 0; i < kChannels; ++i)
    if (std::abs(now.value[i]) <= kHeldThreshold) m_letGo[i] = false;
  VehicleInput in = combine(now);
  for (VehicleController* c : VehicleController::enabledControllers(world()))
    if (c->controllable && !c->aiDriven) c->setInput(in);
}

namespace {
void describeOnScreenInput(engine::TypeBuilder<OnScreenInput>& t) {
  // The control references are not registered as fields; they are bound in code through
  // setControls().
  t.field("keyboard", &OnScreenInput::keyboard);
}
}  // namespace

}  // namespace vehicle

void vehicle::registerOnScreenInput(engine::TypeRegistry& registry) {
  engine::registerComponent<vehicle::OnScreenInput>(registry, "OnScreenInput",
                                                    vehicle::describeOnScreenInput);
}
