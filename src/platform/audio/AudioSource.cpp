/*
 * Plays a clip through the world's AudioSystem and remembers the voice id it gets back. Enabling
 * may start the sound, disabling or destroying stops it, and volume changes reach a voice already
 * playing.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"

namespace engine {

// Clamped on reading too, since describe binds m_volume directly and a loaded value bypasses
// setVolume.
float AudioSource::volume() const { return std::isnan(m_volume) ? 0.f : std::clamp(m_volume, 0.f, 1.f); }

void AudioSource::setVolume(float v) {
  m_volume = std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f);
  if (auto* audio = world().system<AudioSystem>(); audio && m_voice >= 0)
    audio->setVoiceVolume(m_voice, m_volume);
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) {
    log::warning("AudioSource on '" + object().path() + "' is disabled and cannot play");
    return;
  }
  AudioSystem* audio = world().system<AudioSystem>();
  if (audio == nullptr || !m_clip) return;
  // The old voice must stop before its id is overwritten, or nothing here could stop it later.
  if (m_voice >= 0) audio->stopVoice(m_voice);
  m_voice = audio->playVoice(*m_clip, volume(), m_loop, object().path(), world().time().time);
}

void AudioSource::stop() {
  if (m_voice < 0) return;
  if (auto* audio = world().system<AudioSystem>()) audio->stopVoice(m_voice);
  m_voice = -1;
}

bool AudioSource::isPlaying() const {
  // m_voice keeps its id after a sound ends by itself, so the audio system is asked whether it
  // still plays.
  if (m_voice < 0 || !isActiveAndEnabled()) return false;
  AudioSystem* audio = world().system<AudioSystem>();
  return audio != nullptr && audio->voicePlaying(m_voice);
}

void AudioSource::onEnable() {
  if (m_playOnAwake && m_clip) play();
}

void AudioSource::onDisable() { stop(); }

// Harmless after onDisable, because stop returns at once when m_voice is -1.
void AudioSource::onDestroy() { stop(); }

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
  t.field("clip", &AudioSource::m_clip);
  t.field("volume", &AudioSource::m_volume);
  t.field("loop", &AudioSource::m_loop);
  t.field("playOnAwake", &AudioSource::m_playOnAwake);
}

}  // namespace engine

void engine::registerAudioSource(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::AudioSource>(registry, "AudioSource", engine::AudioSource::describe);
}
