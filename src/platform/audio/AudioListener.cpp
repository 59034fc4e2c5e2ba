/*
 * Holds the master volume as one process-wide number that AudioSystem picks up each frame.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioTypes.h"

namespace engine {

namespace {
float g_masterVolume = 1.f;
}  // namespace

float AudioListener::volume() { return g_masterVolume; }

void AudioListener::setVolume(float volume) {
  // NaN is tested first because clamp would pass it through.
  g_masterVolume = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f);
}

}  // namespace engine

void engine::registerAudioListener(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::AudioListener>(registry, "AudioListener", nullptr);
}
