/*
 * Runs the package's six registration functions in turn, all on the registry it is given.
 */
#include "platform/vehicle/VehicleTypes.h"

void vehicle::registerVehicleTypes(engine::TypeRegistry& registry) {
  registerDashboardGear(registry);
  registerFollowCamera(registry);
  registerOnScreenInput(registry);
  registerOrbitCamera(registry);
  registerSteeringWheel(registry);
  registerVehicleController(registry);
}
