/*
 * Fills one registry with the platform's component types through one call per area: engine,
 * physics, render, UI, audio and vehicles, the last reached through its own namespace.
 */
#include "platform/PlatformTypes.h"

#include "platform/audio/AudioTypes.h"
#include "platform/engine/EngineTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"
#include "platform/vehicle/VehicleTypes.h"

void engine::registerPlatformTypes(TypeRegistry& registry) {
  registerEngineTypes(registry);
  registerPhysicsTypes(registry);
  registerRenderTypes(registry);
  registerUiTypes(registry);
  registerAudioTypes(registry);
  vehicle::registerVehicleTypes(registry);
}
