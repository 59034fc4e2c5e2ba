#pragma once
// What a driver asks of a vehicle in one frame. Touch controls, keyboard, game
// controller, scripts and the autopilot all fill one of these; only the
// vehicle controller turns it into forces.

namespace vehicle {

struct VehicleInput {
  float gas = 0.f;    // 0..1 (negative values count as 0)
  float brake = 0.f;  // 0..1
  float steer = 0.f;  // -1 full left .. +1 full right
  bool handbrake = false;
};

}  // namespace vehicle
