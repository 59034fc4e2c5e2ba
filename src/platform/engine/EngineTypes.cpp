/*
 * Registers the engine's component types by calling each class's own function.
 */
#include "platform/engine/EngineTypes.h"

void engine::registerEngineTypes(engine::TypeRegistry& registry) {
  registerActiveSwitch(registry);
  registerLifetime(registry);
}
