#pragma once
// No device (CI, --headless, a dummy driver, or a device that would not
// open): sounds "play" for their length in real time, loops until stopped,
// and nothing is heard.

#include <unordered_map>

#include "platform/audio/AudioBackend.h"

namespace engine {

class SilentAudioBackend : public AudioBackend {
 public:
  int play(const AudioClip& clip, float volume, bool loop) override;
  void stop(int voice) override { m_voices.erase(voice); }
  bool playing(int voice) const override { return m_voices.count(voice) > 0; }
  void setVolume(int voice, float volume) override;
  void setMasterVolume(float volume) override { m_master = volume; }
  void advance(float seconds) override;
  const char* name() const override { return "silent"; }

  float masterVolume() const { return m_master; }
  float volume(int voice) const;

 private:
  struct Voice {
    float remaining;
    bool loop;
    float volume;
  };
  std::unordered_map<int, Voice> m_voices;
  int m_next = 1;
  float m_master = 1.f;
};

}  // namespace engine
