/*
 * Applies extra brake torque to the registered vehicle's wheels while the button on the same
 * object is held.
 */
#include "gameplay/VehicleBrake.h"

#include <algorithm>

#include "gameplay/GameplayTypes.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/VehicleController.h"

// Needs a registered controller. With a brake torque of 3000 and an input of 0.5, front wheels get
// 1500 and rear wheels 750; input outside 0..1 is clamped.
void VehicleBrake::coustombrake() {
  vehicle::VehicleController& c = *vehicle::VehicleController::registered;
  float torque = c.brakeTorque * std::clamp(c.brakeInput, 0.f, 1.f);
  for (std::size_t i = 0; i < c.wheelCount(); ++i)
    c.applyWheelBrake(i, c.isFrontWheel(i) ? torque : torque * 0.5f);
}

VehicleBrake::VehicleBrake() { readsInput(); }

void VehicleBrake::inputUpdate() {
  auto* button = object().getComponentPtr<engine::Button>();
  // An object without a Button does nothing here, but `coustombrake` can still be called by name.
  if (button != nullptr && button->isHeld()) coustombrake();
}

namespace {
void describe(engine::TypeBuilder<VehicleBrake>& t) { t.method("coustombrake", &VehicleBrake::coustombrake); }
}  // namespace
void registerVehicleBrake(engine::TypeRegistry& registry) {
  engine::registerComponent<VehicleBrake>(registry, "VehicleBrake", describe);
}
