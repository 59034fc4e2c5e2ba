#pragma once
// The dashboard's gear lever. When enabled it takes the list of every vehicle
// controller present (`controllers`, kept public so game code can walk it);
// applyLever() sends the lever's position to them: 1 selects reverse, 0 first
// gear, and only when the position differs from the one last applied
// (0 at first). Controllers driven by AI or not controllable are left alone.
//
// `registered` holds the instance that started last. `lastDirection` is free
// for the game to record the direction it last selected (0 forward, 1 reverse).
// Game code extends the control by deriving from it under a name of its own.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace vehicle {

class VehicleController;

class DashboardGear : public engine::Component {
 public:
  static engine::Ref<DashboardGear> registered;

  std::vector<engine::Ref<VehicleController>> controllers;
  int leverPosition = 0;
  int lastDirection = 0;

  void applyLever();
  int appliedLever() const { return m_appliedLever; }

  void onEnable() override;
  void start() override;

 private:
  int m_appliedLever = 0;
};

}  // namespace vehicle
