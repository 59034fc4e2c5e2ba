/*
 * Registers both audio components through the function each class defines.
 */
#include "platform/audio/AudioTypes.h"

void engine::registerAudioTypes(engine::TypeRegistry& registry) {
  registerAudioListener(registry);
  registerAudioSource(registry);
}
