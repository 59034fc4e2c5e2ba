/*
 * Chooses an audio backend at construction and passes every sound to it, logging each one first.
 * Sources use the voice calls, while playOneShot discards the voice id. Once a frame earlyUpdate
 * advances the backend's clock and forwards a changed master volume.
 */
#include "platform/audio/AudioSystem.h"

#include <cstdlib>
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace engine {

AudioSystem::AudioSystem(bool silent) {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  bool noDevice =
      driver != nullptr && (std::string_view(driver) == "dummy" || std::string_view(driver) == "disk");
  if (!silent && !noDevice) {
    std::string error;
    m_backend = SdlAudioBackend::open(error);
    if (!m_backend) log::warning("audio: no sound device (" + error + "); the game plays silently");
  }
  m_silent = !m_backend;
  if (!m_backend) m_backend = std::make_unique<SilentAudioBackend>();
  m_backend->setMasterVolume(AudioListener::volume());
  m_appliedMaster = AudioListener::volume();
}

AudioSystem::~AudioSystem() = default;

AudioSystem::PlayRecord& AudioSystem::PlayLog::push() {
  // Reuses slots left by clear, which resets only the counters. With 100 slots filled and then
  // cleared, the next 100 records take slots 0 to 99 and the one after is appended.
  if (m_count < m_slots.size()) return m_slots[(m_first + m_count++) % m_slots.size()];
  if (m_slots.size() < kPlayLogLength) {
    // Still filling: the slots are in order from m_first = 0. All of them at
    // once (about 300 KB): a list growing by halves would allocate in play
    // until the 4,096th sound.
    if (m_slots.empty()) m_slots.reserve(kPlayLogLength);
    ++m_count;
    return m_slots.emplace_back();
  }
  // The count stays full and moving m_first on makes this slot the newest. From m_first 0, slot 0
  // is handed out and index 4095 then maps to (1 + 4095) % 4096 = 0.
  PlayRecord& oldest = m_slots[m_first];
  m_first = (m_first + 1) % m_slots.size();
  return oldest;
}

void AudioSystem::record(const AudioClip& clip, const std::string& source, double gameTime) {
  PlayRecord& r = m_log.push();
  // A reused slot still holds its old record, so every field must be overwritten.
  r.clip.assign(clip.name());
  r.source.assign(source);
  r.time = gameTime;
}

std::size_t AudioSystem::playCount(const std::string& clip) const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < m_log.size(); ++i) n += m_log[i].clip == clip ? 1 : 0;
  return n;
}

void AudioSystem::playOneShot(const AudioClip& clip, float volume, const std::string& label,
                              double gameTime) {
  // Logged before playing, so the record exists even if the backend cannot start the sound.
  record(clip, label, gameTime);
  m_backend->play(clip, volume, false);
}

int AudioSystem::playVoice(const AudioClip& clip, float volume, bool loop, const std::string& source,
                           double gameTime) {
  record(clip, source, gameTime);
  return m_backend->play(clip, volume, loop);
}

void AudioSystem::stopVoice(int voice) { m_backend->stop(voice); }
bool AudioSystem::voicePlaying(int voice) const { return m_backend->playing(voice); }
void AudioSystem::setVoiceVolume(int voice, float volume) { m_backend->setVolume(voice, volume); }

void AudioSystem::earlyUpdate(World& world) {
  // Sound runs in real time: a paused game (time scale 0) still finishes its sounds.
  m_backend->advance(world.time().unscaledDeltaTime);
  // The setter only stores a number, so a change is heard from the next update. Exact comparison
  // works because the applied value is a plain copy.
  if (AudioListener::volume() != m_appliedMaster) {
    m_appliedMaster = AudioListener::volume();
    m_backend->setMasterVolume(m_appliedMaster);
  }
}

}  // namespace engine
