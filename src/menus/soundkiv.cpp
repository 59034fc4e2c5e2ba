/*
 * Marks its object to outlive scene loads; having no fields or methods to describe, it registers
 * without a describe function.
 */
#include "menus/soundkiv.h"

#include "menus/MenuTypes.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

void soundkiv::awake() { world().dontDestroyOnLoad(object()); }

void registerSoundkiv(engine::TypeRegistry& registry) {
  engine::registerComponent<soundkiv>(registry, "soundkiv", nullptr);
}
