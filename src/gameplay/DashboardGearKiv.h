#pragma once
// The game's drive and reverse buttons on the dashboard gear control: each
// walks the control's controllers and acts on those the player drives
// (controllable, not AI). The key X toggles the gear.
//
// The control takes its controller list when it is enabled, so it must be
// enabled after the bus exists (under the HUD's `publics`, for example).

#include "platform/vehicle/DashboardGear.h"

class DashboardGearKiv : public vehicle::DashboardGear {
 public:
  void ChangeGearKiv_R();
  void ChangeGearKiv_D();
  void ChangeGearKiv();

  void update() override;

  // Hooks the reverse light to every vehicle controller's gear step.
  static void installReverseLight();
};
