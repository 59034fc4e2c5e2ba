#pragma once
// The game's drive and reverse buttons on the dashboard gear control: each
// walks the control's controllers and acts on those the player drives
// (controllable, not AI). The gear action (X, the pad's Y) toggles the gear
// the same way, in the input step, so the shift starts in that frame's physics.
//
// It owns what shows the bus's gear: the gear letters, the "R"/"D" HUD
// marks, the mirrors banner, the stored "Rev" flag and the reverse light.
// The buttons and X show the chosen gear at once; in its late step it shows
// the gear the bus is in whatever changed it (the pedals at a standstill, a
// respawn), once the gearbox has finished shifting, and lights the reverse
// light while the bus is in reverse.
//
// The control takes its controller list when it is enabled, so it must be
// enabled after the bus exists (under the HUD's `publics`, for example).

#include "platform/vehicle/DashboardGear.h"

class DashboardGearKiv : public vehicle::DashboardGear {
 public:
  DashboardGearKiv();
  void ChangeGearKiv_R();
  void ChangeGearKiv_D();
  void ChangeGearKiv();

  void inputUpdate() override;
  void lateUpdate() override;

  // The direction the HUD shows: true for reverse.
  bool showsReverse() const { return m_showsReverse; }

 private:
  void select(bool reverse);
  void show(bool reverse);

  bool m_showsReverse = false;  // GamePlay's start step shows drive
};
