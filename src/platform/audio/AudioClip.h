#pragma once
// A sound: mono samples at a sample rate, by name. Clips are synthesised
// at first use by the makers registered with ClipSynth (the game's own are
// in content/GameSounds.h). Scene files name them ("clip": "horn").

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  static constexpr const char* kAssetKind = "clip";
  // Null when there is no clip of that name.
  static std::shared_ptr<AudioClip> findByName(const std::string& name);
  static std::vector<std::string> names();

  // Kept as 16-bit samples (half the memory of the synthesiser's floats);
  // `samples` beyond -1..1 are clipped.
  AudioClip(std::string name, int sampleRate, const std::vector<float>& samples);

  const std::string& name() const { return m_name; }
  int sampleRate() const { return m_sampleRate; }
  // The samples in -1..1, made from the stored ones.
  std::vector<float> samples() const;
  float seconds() const { return m_sampleRate > 0 ? float(m_pcm.size()) / float(m_sampleRate) : 0.f; }
  // The clip as a 16-bit PCM WAV file in memory, which the audio backend
  // converts to its device's format once.
  std::vector<std::uint8_t> wav() const;

 private:
  std::string m_name;
  int m_sampleRate;
  std::vector<std::int16_t> m_pcm;
};

}  // namespace engine
