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

  AudioClip(std::string name, int sampleRate, std::vector<float> samples)
      : m_name(std::move(name)), m_sampleRate(sampleRate), m_samples(std::move(samples)) {}

  const std::string& name() const { return m_name; }
  int sampleRate() const { return m_sampleRate; }
  const std::vector<float>& samples() const { return m_samples; }
  float seconds() const { return m_sampleRate > 0 ? float(m_samples.size()) / float(m_sampleRate) : 0.f; }
  // The clip as a 16-bit PCM WAV file in memory, for the mixer.
  std::vector<std::uint8_t> wav() const;

 private:
  std::string m_name;
  int m_sampleRate;
  std::vector<float> m_samples;
};

}  // namespace engine
