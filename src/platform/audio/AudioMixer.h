#pragma once
// The mixing behind SdlAudioBackend, apart from any device: a fixed set of
// channels, each playing one sound (stereo float frames at the output rate)
// at its own volume, once or looping, summed under a master volume and
// clipped to -1..1. The device's callback calls mix(); the tests call it the
// same way with no device at all.
//
// Not thread-safe by itself: the backend holds the device's lock around
// every call from the game's thread, and the device holds it around the
// callback.
//
// Voices are ids handed out by start(): channel + generation * kChannels.
// An id stays dead once its sound has ended, been stopped or lost its
// channel, even when the channel plays another sound since.

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

class AudioMixer {
 public:
  static constexpr int kChannels = 32;
  static constexpr int kOutputChannels = 2;  // interleaved left, right

  // A sound as the device plays it; the samples outlive every voice of it.
  struct Sound {
    const float* samples = nullptr;  // frames * kOutputChannels
    std::size_t frames = 0;
  };

  // A voice id, or -1 when the sound is empty or every channel holds a loop.
  // With every channel busy, the one-shot started longest ago gives way.
  int start(Sound sound, float volume, bool loop);
  void stop(int voice);
  bool playing(int voice) const;
  void setVolume(int voice, float volume);
  void setMasterVolume(float volume);

  // Fills `frames` stereo frames.
  void mix(float* out, std::size_t frames);
  // The device's callback, `mixer` being an AudioMixer and `bytes` a whole
  // number of float stereo frames.
  static void callback(void* mixer, std::uint8_t* stream, int bytes);

 private:
  struct Channel {
    Sound sound;
    std::size_t position = 0;  // the next frame
    float volume = 1.f;
    bool loop = false;
    int voice = -1;  // -1: free
    std::uint64_t started = 0;
  };
  Channel* find(int voice);
  const Channel* find(int voice) const;

  std::array<Channel, kChannels> m_channels{};
  float m_master = 1.f;
  int m_generation = 1;
  std::uint64_t m_starts = 0;
};

}  // namespace engine
