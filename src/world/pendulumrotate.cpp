/*
 * Registers the component with nullptr for describe, as it has no fields.
 */
#include "world/pendulumrotate.h"

#include "platform/engine/TypeRegistry.h"

ENGINE_COMPONENT(pendulumrotate, "pendulumrotate", nullptr)
