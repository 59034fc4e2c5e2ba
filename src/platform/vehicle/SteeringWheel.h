#pragma once
// The on-screen steering wheel: a finger (or the mouse) that goes down on the
// wheel's rectangle, with the wheel topmost there, takes hold of it; turning
// that finger about the rectangle's centre turns the wheel by the same
// angle, added up over whole turns and clamped to +-maxAngle degrees
// (clockwise positive). pressed() is angle / maxAngle. Let go, it turns back
// to the centre at returnSpeed degrees per second of real time.
//
// Only the finger that took hold counts: others pressing the pedals, or
// sliding over the wheel after going down elsewhere, do not move it. Close to
// the centre a finger's angle means nothing; there the wheel stays put and
// picks the finger up again where it leaves that spot.
//
// The fingers are read once per frame, by the first reader of the wheel (or
// its late step), so whoever reads it gets this frame's value whatever the
// order of the steps. The late step turns the object about its Z axis to show
// the angle (the UI turns its picture). Hiding the wheel lets go of it and
// centres it.

#include <glm/glm.hpp>

#include "platform/engine/CheckedFields.h"
#include "platform/vehicle/ControlSource.h"

namespace vehicle {

class SteeringWheel : public ControlSource {
 public:
  // Fraction of the rectangle's inner radius around the centre where a
  // finger's angle is ignored.
  static constexpr float kDeadZone = 0.15f;

  // Scene data, checked when the scene loads.
  engine::PositiveFloat maxAngle = 450.f;
  engine::NonNegativeFloat returnSpeed = 720.f;

  // -1 full left .. +1 full right.
  float pressed() const override;
  // Degrees, clockwise positive, within +-maxAngle.
  float angle() const;
  bool held() const;

  void lateUpdate() override;
  void onDisable() override;

 private:
  void sync() const;
  void follow(glm::vec2 position, glm::vec2 centre, float deadRadius) const;
  void letGo() const;

  // Brought up to date once per frame by sync(), which const readers call.
  mutable long long m_syncedFrame = -1;
  mutable int m_pointer = -1;  // the finger holding the wheel, -1 when free
  mutable bool m_haveReference = false;
  mutable float m_reference = 0.f;  // that finger's last angle, degrees
  mutable float m_angle = 0.f;
};

}  // namespace vehicle
