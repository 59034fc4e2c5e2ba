/*
 * Stands in for a device with a list of voices and the seconds each has left. play adds a voice,
 * advance counts it down and drops it, and the other calls find it by id, so an ended voice is
 * simply absent.
 */
#include "platform/audio/SilentAudioBackend.h"

#include "platform/audio/AudioClip.h"

namespace engine {

int SilentAudioBackend::play(const AudioClip& clip, float volume, bool loop) {
  int id = m_next++;
  m_voices.push_back(Voice{id, clip.seconds(), loop, volume});
  return id;
}

const SilentAudioBackend::Voice* SilentAudioBackend::find(int voice) const {
  for (const Voice& v : m_voices)
    if (v.id == voice) return &v;
  return nullptr;
}

void SilentAudioBackend::stop(int voice) {
  std::erase_if(m_voices, [&](const Voice& v) { return v.id == voice; });
}

void SilentAudioBackend::setVolume(int voice, float volume) {
  if (Voice* v = find(voice)) v->volume = volume;
}

float SilentAudioBackend::volume(int voice) const {
  const Voice* v = find(voice);
  return v == nullptr ? 0.f : v->volume;
}

void SilentAudioBackend::advance(float seconds) {
  for (Voice& v : m_voices) v.remaining -= seconds;
  // Loops count down too but are kept whatever they reach. A 0.5 s clip goes on the second advance
  // of 0.25.
  std::erase_if(m_voices, [](const Voice& v) { return !v.loop && v.remaining <= 0.f; });
}

}  // namespace engine
