/*
 * Turns a change of lever position into a gear change on the vehicles. Enabling gathers the
 * controllers that applyLever() later walks, and the value last applied is remembered so that a
 * repeated call sends nothing. The lever fields and applyLever() are registered by name with the
 * component type.
 */
#include "platform/vehicle/DashboardGear.h"

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleTypes.h"

namespace vehicle {

engine::Ref<DashboardGear> DashboardGear::registered;

void DashboardGear::onEnable() {
  // Emptied first, so that enabling again does not list a controller twice.
  controllers.clear();
  for (VehicleController* c : world().findComponents<VehicleController>()) controllers.emplace_back(c);
}

void DashboardGear::start() { registered = this; }

void DashboardGear::applyLever() {
  if (leverPosition == m_appliedLever) return;
  if (leverPosition != 0 && leverPosition != 1) {
    engine::log::warning("DashboardGear on '" + object().path() + "': lever position " +
                         std::to_string(leverPosition) + " is neither 0 (drive) nor 1 (reverse); ignored");
    // Returns before the applied value changes, so moving the lever back to that value sends
    // nothing.
    return;
  }
  m_appliedLever = leverPosition;
  int gear = leverPosition == 1 ? -1 : 0;
  for (const auto& ref : controllers) {
    VehicleController* c = ref.get();
    // The list dates from the last enable, so each reference and its flags are checked again here.
    if (c == nullptr || c->aiDriven || !c->controllable) continue;
    c->changeGear(gear);
  }
}

namespace {
void describeDashboardGear(engine::TypeBuilder<DashboardGear>& t) {
  t.field("leverPosition", &DashboardGear::leverPosition);
  t.field("lastDirection", &DashboardGear::lastDirection);
  t.method("applyLever", &DashboardGear::applyLever);
}
}  // namespace

}  // namespace vehicle

void vehicle::registerDashboardGear(engine::TypeRegistry& registry) {
  engine::registerComponent<vehicle::DashboardGear>(registry, "DashboardGear",
                                                    vehicle::describeDashboardGear);
}
