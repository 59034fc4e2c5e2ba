#pragma once
// The on-screen driving controls: gas, brake, left, right and a steering
// wheel, plus the keyboard and game controller, feeding every controllable,
// non-AI vehicle controller once per frame.
//
// The game hands it the layout: setControls() binds the five controls (any
// may be null). Until then nothing is bound, and the scheme rules touch
// nothing. The brake's place when it is bound is its home (see below).
//
// Every frame it applies the steering scheme of SteeringSettings::shared():
//   wheel flag on  -> tilt off; the wheel shown (the brake put back at its
//                     initial place if the wheel was hidden); left/right hidden
//   tilt flag on   -> wheel off; the brake moved to the left button's place;
//                     wheel, left and right hidden
//   both off       -> wheel hidden; left shown (the brake put back) and right shown
// and sends gas, brake and steer = right - left + wheel + tilt, each clamped,
// to every enabled, controllable, non-AI vehicle controller of its world
// (VehicleController::enabledControllers: no scene walk, no allocation).
// It does so in its input step, before the frame's fixed steps, so what was
// pressed in a frame drives that frame's physics. With `keyboard` set the
// touch values join the world's actions (gas, brake, steer left and right),
// and the keys and controller bound to them count as well: each action is
// the most any of its inputs gives.
//
// releaseHeld() lets go of everything held at that moment: each control held
// then (a key, a pedal, the wheel, a stick) reads as released until it has
// been let go and pressed again. A bus put back after a crash must not drive
// on with the keys held before it. The tilt is never held and never let go.

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/vehicle/VehicleInput.h"

namespace engine {
class Object;
}

namespace vehicle {

class OnScreenInput : public engine::Component {
 public:
  struct Controls {
    engine::Ref<engine::Object> gas, brake, left, right, steeringWheel;
  };
  // Binds a layout; the one before it is forgotten (its objects untouched).
  void setControls(const Controls& controls);
  // The steering sent for the four control values, clamped to -1..1.
  static float steering(float left, float right, float wheel, float tilt);

  // Bound by setControls; null when the layout binds nothing.
  engine::Ref<engine::Object> gas;
  engine::Ref<engine::Object> brake;
  engine::Ref<engine::Object> left;
  engine::Ref<engine::Object> right;
  engine::Ref<engine::Object> steeringWheel;
  // Scene data: whether the keyboard and game controller feed in too.
  bool keyboard = true;

  OnScreenInput();
  // This frame's input from every source (controls let go by releaseHeld()
  // read as released).
  VehicleInput gather();
  void inputUpdate() override;
  void releaseHeld();

 private:
  struct Placement {
    bool rect = false;  // a UI layout, else the object's local position
    glm::vec2 anchorMin{0.f}, anchorMax{0.f}, pivot{0.f}, anchoredPosition{0.f};
    glm::vec3 localPosition{0.f};
  };
  static Placement placementOf(const engine::Object& o);
  static void place(engine::Object& o, const Placement& p);
  static float readControl(const engine::Ref<engine::Object>& control);
  void applyScheme();
  // The value of each control this frame, before releaseHeld() is applied.
  enum Channel { kGas, kBrake, kLeft, kRight, kChannels };
  struct Channels {
    float value[kChannels] = {};
    float tilt = 0.f;
  };
  Channels raw();
  VehicleInput combine(const Channels& c) const;

  Placement m_brakeHome;
  bool m_haveBrakeHome = false;
  bool m_letGo[kChannels] = {};  // held at releaseHeld(), not yet released
};

}  // namespace vehicle
