/*
 * Plays clips on SDL2_mixer channels and gives each start a voice number that holds both its
 * channel and a generation. Later calls go through channelOf, which rejects a number whose channel
 * has since been given to another sound, so an old voice cannot stop or change a newer one.
 * Instances come from open, which leaves audio initialised for the destructor to close.
 */
#include "platform/audio/MixerAudioBackend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"

namespace engine {

namespace {
int mixerVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }
}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend());
}

MixerAudioBackend::~MixerAudioBackend() {
  // Playback halts before the chunks it reads are freed, and the chunks go while the mixer is
  // still open.
  Mix_HaltChannel(-1);
  for (auto& [clip, c] : m_chunks) Mix_FreeChunk(c);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioBackend::chunk(const AudioClip& clip) {
  auto it = m_chunks.find(&clip);
  if (it != m_chunks.end()) return it->second;
  std::vector<std::uint8_t> wav = clip.wav();
  // The mixer converts the file to the device's format once, here.
  Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
  // A failed load is stored as null too, so it is not tried again and play keeps returning -1 for
  // that clip.
  m_chunks.emplace(&clip, c);
  return c;
}

int MixerAudioBackend::channelOf(int voice) const {
  if (voice < 0) return -1;
  int ch = voice % kChannels;
  // Voice 37 is 1 * 32 + 5, so it maps to channel 5. Once voice 69 (2 * 32 + 5) starts there, the
  // slot holds 69 and 37 gives -1.
  return m_channelVoice[std::size_t(ch)] == voice ? ch : -1;
}

int MixerAudioBackend::play(const AudioClip& clip, float volume, bool loop) {
  Mix_Chunk* c = chunk(clip);
  if (c == nullptr) return -1;
  int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (ch < 0 || ch >= kChannels) return -1;
  // The channel is known only after the start, and it would otherwise keep the volume of its
  // previous sound.
  Mix_Volume(ch, mixerVolume(volume));
  int voice = m_nextGeneration++ * kChannels + ch;
  m_channelVoice[std::size_t(ch)] = voice;
  return voice;
}

void MixerAudioBackend::stop(int voice) {
  int ch = channelOf(voice);
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  m_channelVoice[std::size_t(ch)] = -1;
}

bool MixerAudioBackend::playing(int voice) const {
  int ch = channelOf(voice);
  return ch >= 0 && Mix_Playing(ch) != 0;
}

void MixerAudioBackend::setVolume(int voice, float volume) {
  int ch = channelOf(voice);
  if (ch >= 0) Mix_Volume(ch, mixerVolume(volume));
}

void MixerAudioBackend::setMasterVolume(float volume) { Mix_MasterVolume(mixerVolume(volume)); }

}  // namespace engine
