/*
 * Simulates playback with a table of voices and their remaining seconds, which advance counts down
 * so that sounds end without a device.
 */
#include "platform/audio/SilentAudioBackend.h"

#include "platform/audio/AudioClip.h"

namespace engine {

int SilentAudioBackend::play(const AudioClip& clip, float volume, bool loop) {
  int id = m_next++;
  m_voices[id] = Voice{clip.seconds(), loop, volume};
  return id;
}

void SilentAudioBackend::setVolume(int voice, float volume) {
  auto it = m_voices.find(voice);
  if (it != m_voices.end()) it->second.volume = volume;
}

float SilentAudioBackend::volume(int voice) const {
  auto it = m_voices.find(voice);
  return it == m_voices.end() ? 0.f : it->second.volume;
}

void SilentAudioBackend::advance(float seconds) {
  for (auto it = m_voices.begin(); it != m_voices.end();) {
    it->second.remaining -= seconds;
    // Loops count below zero but stay until stop erases them. erase returns the next entry, so the
    // iterator moves on in only one branch.
    if (!it->second.loop && it->second.remaining <= 0.f) {
      it = m_voices.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
