#pragma once
// The component types of the vehicle package, added to the type registry by an explicit
// call at start-up (the app, the test program and the benchmarks), never by
// static initialisers: a static library keeps only what is referenced.

namespace engine {
class TypeRegistry;
}

namespace vehicle {

void registerVehicleTypes(engine::TypeRegistry& registry);

// One per class, defined in the class's .cpp next to its description.
void registerDashboardGear(engine::TypeRegistry& registry);
void registerFollowCamera(engine::TypeRegistry& registry);
void registerOnScreenInput(engine::TypeRegistry& registry);
void registerOrbitCamera(engine::TypeRegistry& registry);
void registerSteeringWheel(engine::TypeRegistry& registry);
void registerVehicleController(engine::TypeRegistry& registry);

}  // namespace vehicle
