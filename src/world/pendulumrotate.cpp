/*
 * Registers a component without fields: nullptr stands where others pass describe.
 */
#include "world/pendulumrotate.h"

#include "platform/engine/TypeRegistry.h"
#include "world/WorldTypes.h"

void registerPendulumrotate(engine::TypeRegistry& registry) {
  engine::registerComponent<pendulumrotate>(registry, "pendulumrotate", nullptr);
}
