#pragma once
// The component types of gameplay, added to the type registry by an explicit
// call at start-up (the app, the test program and the benchmarks), never by
// static initialisers: a static library keeps only what is referenced.

namespace engine {
class TypeRegistry;
}

void registerGameplayTypes(engine::TypeRegistry& registry);

// One per class, defined in the class's .cpp next to its description.
void registerCP(engine::TypeRegistry& registry);
void registerCheckPointGate(engine::TypeRegistry& registry);
void registerDashboardGearKiv(engine::TypeRegistry& registry);
void registerGamePlay(engine::TypeRegistry& registry);
void registerGuideArrow(engine::TypeRegistry& registry);
void registerParking(engine::TypeRegistry& registry);
void registerLevelScore(engine::TypeRegistry& registry);
void registerStarLimits(engine::TypeRegistry& registry);
void registerParkingBay(engine::TypeRegistry& registry);
void registerPlayer(engine::TypeRegistry& registry);
void registerSpeedometer(engine::TypeRegistry& registry);
void registerVehicleBrake(engine::TypeRegistry& registry);
