/*
 * Decodes each clip to the device's sample format and passes it to a mixer that the device's own
 * callback drains. play looks the clip up by address, converts it if it is new, and takes the
 * device lock only afterwards, so decoding does not hold up the callback. The mixer is handed a
 * bare pointer into the stored samples, so a stored vector must not change or go while the device
 * is open.
 */
#include "platform/audio/SdlAudioBackend.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Log.h"

namespace engine {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // The callback's mixer is made before the device can call it.
  auto mixer = std::make_unique<AudioMixer>();
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = AudioMixer::kOutputChannels;
  want.samples = 1024;
  want.callback = &AudioMixer::callback;
  want.userdata = mixer.get();
  SDL_AudioSpec have{};
  // The last argument allows no format changes, so SDL converts behind the callback and the mixer
  // can rely on the wanted rate and sample type without looking at have.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend(device, std::move(mixer)));
  // SDL opens devices paused, so the callback starts only now, once the backend owns both the
  // device and the mixer.
  SDL_PauseAudioDevice(device, 0);
  return backend;
}

SdlAudioBackend::SdlAudioBackend(SDL_AudioDeviceID device, std::unique_ptr<AudioMixer> mixer)
    : m_device(device), m_mixer(std::move(mixer)) {}

SdlAudioBackend::~SdlAudioBackend() {
  // The callback stops here, before the mixer and the sounds it reads go.
  SDL_CloseAudioDevice(m_device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The entry is made before decoding, so a clip that fails stays in the map as an empty vector and
// is neither tried nor logged again. References into an unordered_map survive later insertions,
// which keeps earlier results valid.
const std::vector<float>& SdlAudioBackend::converted(const AudioClip& clip) {
  auto it = m_sounds.find(&clip);
  if (it != m_sounds.end()) return it->second;
  std::vector<float>& out = m_sounds[&clip];
  const std::vector<std::uint8_t> wav = clip.wav();
  SDL_AudioSpec clipFormat{};
  Uint8* data = nullptr;
  Uint32 bytes = 0;
  // The 1 has SDL close the stream itself. The samples land in a buffer of SDL's own, which needs
  // SDL_FreeWAV on every path after this.
  if (SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1, &clipFormat, &data, &bytes) ==
      nullptr) {
    log::error("audio: cannot read the clip '" + clip.name() + "': " + SDL_GetError());
    return out;
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, clipFormat.format, clipFormat.channels, clipFormat.freq, AUDIO_F32SYS,
                        AudioMixer::kOutputChannels, kRate) < 0) {
    log::error("audio: cannot convert the clip '" + clip.name() + "': " + SDL_GetError());
    SDL_FreeWAV(data);
    return out;
  }
  // SDL converts in place, so the buffer needs room for the largest stage. Mono 16-bit at 44.1
  // kHz, for one, grows fourfold as stereo float: 1000 bytes become 4000.
  std::vector<Uint8> buffer(std::size_t(bytes) * std::size_t(cvt.len_mult));
  std::memcpy(buffer.data(), data, bytes);
  SDL_FreeWAV(data);
  cvt.buf = buffer.data();
  cvt.len = int(bytes);
  if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) {
    log::error("audio: cannot convert the clip '" + clip.name() + "': " + SDL_GetError());
    return out;
  }
  const std::size_t length = cvt.needed != 0 ? std::size_t(cvt.len_cvt) : std::size_t(bytes);
  out.resize(length / sizeof(float));
  std::memcpy(out.data(), buffer.data(), out.size() * sizeof(float));
  return out;
}

int SdlAudioBackend::play(const AudioClip& clip, float volume, bool loop) {
  const std::vector<float>& sound = converted(clip);
  Locked lock(m_device);
  // The length goes over in frames, not floats: 88200 stereo floats are 44100 frames, one second.
  return m_mixer->start({sound.data(), sound.size() / AudioMixer::kOutputChannels}, volume, loop);
}

void SdlAudioBackend::stop(int voice) {
  Locked lock(m_device);
  m_mixer->stop(voice);
}

bool SdlAudioBackend::playing(int voice) const {
  Locked lock(m_device);
  return m_mixer->playing(voice);
}

void SdlAudioBackend::setVolume(int voice, float volume) {
  Locked lock(m_device);
  m_mixer->setVolume(voice, volume);
}

void SdlAudioBackend::setMasterVolume(float volume) {
  Locked lock(m_device);
  m_mixer->setMasterVolume(volume);
}

}  // namespace engine
