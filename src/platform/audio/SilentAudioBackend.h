#pragma once
// No device (CI, --headless, a dummy driver, or a device that would not
// open): sounds "play" for their length in real time, loops until stopped,
// and nothing is heard.

#include <utility>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace engine {

class SilentAudioBackend : public AudioBackend {
 public:
  int play(const AudioClip& clip, float volume, bool loop) override;
  void stop(int voice) override;
  bool playing(int voice) const override { return find(voice) != nullptr; }
  void setVolume(int voice, float volume) override;
  void setMasterVolume(float volume) override { m_master = volume; }
  void advance(float seconds) override;
  const char* name() const override { return "silent"; }

  float masterVolume() const { return m_master; }
  float volume(int voice) const;

 private:
  struct Voice {
    int id;
    float remaining;
    bool loop;
    float volume;
  };
  const Voice* find(int voice) const;
  Voice* find(int voice) { return const_cast<Voice*>(std::as_const(*this).find(voice)); }
  // A handful at a time; a list keeps its storage, so a sound played in a
  // frame of play allocates nothing.
  std::vector<Voice> m_voices;
  int m_next = 1;
  float m_master = 1.f;
};

}  // namespace engine
