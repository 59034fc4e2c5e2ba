/*
 * Adds the gameplay component types to the given registry by calling each class's own register
 * function; a new type needs its call here.
 */
#include "gameplay/GameplayTypes.h"

void registerGameplayTypes(engine::TypeRegistry& registry) {
  registerCP(registry);
  registerCheckPointGate(registry);
  registerDashboardGearKiv(registry);
  registerGamePlay(registry);
  registerGuideArrow(registry);
  registerParking(registry);
  registerLevelScore(registry);
  registerStarLimits(registry);
  registerParkingBay(registry);
  registerPlayer(registry);
  registerSpeedometer(registry);
  registerVehicleBrake(registry);
}
