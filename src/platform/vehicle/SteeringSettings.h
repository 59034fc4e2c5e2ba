#pragma once
// The player's steering scheme, shared by every screen: tilt the phone, the
// on-screen steering wheel, or (both off) the left/right buttons. The settings
// screens set the flags; the on-screen input component reads them every frame
// and keeps them consistent (the wheel wins over tilt).

namespace vehicle {

class SteeringSettings {
 public:
  static SteeringSettings& shared();

  bool tilt = false;
  bool wheel = true;
};

}  // namespace vehicle
