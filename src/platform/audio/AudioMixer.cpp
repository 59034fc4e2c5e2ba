/*
 * Mixes up to 32 sounds into one stereo float stream. start claims a channel and returns an id
 * made of channel and generation, and the other voice calls reach the channel through find. mix,
 * called by callback, moves each channel forward and frees one-shots as they end.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <climits>

namespace engine {

namespace {
float unit(float v) { return std::clamp(v, 0.f, 1.f); }
}  // namespace

AudioMixer::Channel* AudioMixer::find(int voice) {
  if (voice < 0) return nullptr;
  // The remainder gives the channel: id 70 is channel 6 of generation 2. Once that channel holds
  // another sound its id differs, so the old one finds nothing.
  Channel& c = m_channels[std::size_t(voice % kChannels)];
  return c.voice == voice ? &c : nullptr;
}

const AudioMixer::Channel* AudioMixer::find(int voice) const {
  return const_cast<AudioMixer*>(this)->find(voice);
}

int AudioMixer::start(Sound sound, float volume, bool loop) {
  if (sound.samples == nullptr || sound.frames == 0) return -1;
  Channel* chosen = nullptr;
  for (Channel& c : m_channels)
    if (c.voice < 0) {
      chosen = &c;
      break;
    }
  if (chosen == nullptr)
    for (Channel& c : m_channels)
      if (!c.loop && (chosen == nullptr || c.started < chosen->started)) chosen = &c;
  if (chosen == nullptr) return -1;
  const int index = int(chosen - m_channels.data());
  // Starts over at 1 while ids still fit an int: the last generation used is 67,108,862, for ids
  // up to 2,147,483,615.
  if (m_generation > INT_MAX / kChannels - 1) m_generation = 1;
  *chosen = Channel{sound, 0, unit(volume), loop, m_generation++ * kChannels + index, ++m_starts};
  return chosen->voice;
}

void AudioMixer::stop(int voice) {
  if (Channel* c = find(voice)) *c = Channel{};
}

bool AudioMixer::playing(int voice) const { return find(voice) != nullptr; }

void AudioMixer::setVolume(int voice, float volume) {
  if (Channel* c = find(voice)) c->volume = unit(volume);
}

void AudioMixer::setMasterVolume(float volume) { m_master = unit(volume); }

void AudioMixer::mix(float* out, std::size_t frames) {
  const std::size_t samples = frames * kOutputChannels;
  std::fill(out, out + samples, 0.f);
  for (Channel& c : m_channels) {
    if (c.voice < 0) continue;
    const float gain = c.volume * m_master;
    std::size_t done = 0;
    while (done < frames) {
      // Copies up to the end of the request or of the sound, whichever is nearer. A 100-frame loop
      // at position 90 asked for 256 frames copies 10, 100, 100 and 46.
      const std::size_t n = std::min(frames - done, c.sound.frames - c.position);
      const float* from = c.sound.samples + c.position * kOutputChannels;
      float* to = out + done * kOutputChannels;
      for (std::size_t i = 0; i < n * kOutputChannels; ++i) to[i] += from[i] * gain;
      done += n;
      c.position += n;
      if (c.position < c.sound.frames) continue;
      if (!c.loop) {
        c = Channel{};  // ended: its voice is dead from now on
        break;
      }
      c.position = 0;
    }
  }
  for (std::size_t i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

void AudioMixer::callback(void* mixer, std::uint8_t* stream, int bytes) {
  const std::size_t frames = std::size_t(std::max(bytes, 0)) / (sizeof(float) * kOutputChannels);
  static_cast<AudioMixer*>(mixer)->mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace engine
