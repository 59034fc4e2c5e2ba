#pragma once
// Sound through SDL2_mixer: one channel per playing voice, clips turned into
// mixer chunks on first play and kept until the backend closes.

#include <SDL2/SDL_mixer.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace engine {

class MixerAudioBackend : public AudioBackend {
 public:
  // Null when no device opens; `error` says why.
  static std::unique_ptr<MixerAudioBackend> open(std::string& error);
  ~MixerAudioBackend() override;

  int play(const AudioClip& clip, float volume, bool loop) override;
  void stop(int voice) override;
  bool playing(int voice) const override;
  void setVolume(int voice, float volume) override;
  void setMasterVolume(float volume) override;
  void advance(float) override {}
  const char* name() const override { return "mixer"; }

 private:
  static constexpr int kChannels = 32;
  MixerAudioBackend() = default;
  Mix_Chunk* chunk(const AudioClip& clip);
  int channelOf(int voice) const;

  std::unordered_map<const AudioClip*, Mix_Chunk*> m_chunks;
  std::vector<int> m_channelVoice = std::vector<int>(kChannels, -1);
  int m_nextGeneration = 1;
};

}  // namespace engine
