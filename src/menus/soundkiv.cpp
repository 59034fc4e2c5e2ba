/*
 * Marks its own object on waking to outlive scene loads.
 */
#include "menus/soundkiv.h"

#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

void soundkiv::awake() { world().dontDestroyOnLoad(object()); }

ENGINE_COMPONENT(soundkiv, "soundkiv", nullptr)
