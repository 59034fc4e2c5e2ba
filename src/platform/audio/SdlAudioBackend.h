#pragma once
// Sound through SDL's own audio: one output device (stereo float at 44.1 kHz;
// SDL converts if the hardware wants another format), the clips converted to
// it once on first play and kept until the backend closes, and the channels
// mixed by AudioMixer in the device's callback. Every call from the game's
// thread holds the device's lock, which SDL also holds around the callback.

#include <SDL2/SDL_audio.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioMixer.h"

namespace engine {

class SdlAudioBackend : public AudioBackend {
 public:
  static constexpr int kRate = 44100;

  // Null when no device opens; `error` says why.
  static std::unique_ptr<SdlAudioBackend> open(std::string& error);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  int play(const AudioClip& clip, float volume, bool loop) override;
  void stop(int voice) override;
  bool playing(int voice) const override;
  void setVolume(int voice, float volume) override;
  void setMasterVolume(float volume) override;
  void advance(float) override {}
  const char* name() const override { return "sdl"; }

 private:
  SdlAudioBackend(SDL_AudioDeviceID device, std::unique_ptr<AudioMixer> mixer);
  // The clip as the device plays it; empty when its file does not convert.
  const std::vector<float>& converted(const AudioClip& clip);

  // Holds the device's lock for a call into the mixer.
  class Locked {
   public:
    explicit Locked(SDL_AudioDeviceID device) : m_device(device) { SDL_LockAudioDevice(device); }
    ~Locked() { SDL_UnlockAudioDevice(m_device); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

   private:
    SDL_AudioDeviceID m_device;
  };

  SDL_AudioDeviceID m_device;
  // The callback's userdata: made before the device opens, kept until it closes.
  std::unique_ptr<AudioMixer> m_mixer;
  std::unordered_map<const AudioClip*, std::vector<float>> m_sounds;
};

}  // namespace engine
