#pragma once
// The brake the HUD's brake control adds to the bus's own: `coustombrake`
// puts the controller's brake torque, scaled by its brake input, on each front
// wheel and half of it on each rear wheel. (The reverse light is the gear
// control's: DashboardGearKiv.) It acts on the registered controller (the bus in the gameplay scene). On a
// button it brakes on every frame the button is held, from its input step, so
// the press brakes in that frame's physics.

#include "platform/engine/Component.h"

class VehicleBrake : public engine::Behaviour {
 public:
  VehicleBrake();
  void coustombrake();
  void inputUpdate() override;
};
