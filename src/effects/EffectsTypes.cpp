/*
 * Gathers the effect components' registration behind one call, currently a single component.
 */
#include "effects/EffectsTypes.h"

void registerEffectsTypes(engine::TypeRegistry& registry) { registerCamera_SuperHexagon(registry); }
