/*
 * Turns synthesised float samples into shared 16-bit clips and can write them out as WAV bytes.
 * findByName() looks in the library first and synthesises only on a miss; the library's shared
 * pointers then keep each clip for the rest of the run.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/audio/ClipSynth.h"

namespace engine {

namespace {
// Made on first use, one clip at a time: a scene pays only for what it names.
std::map<std::string, std::shared_ptr<AudioClip>, std::less<>>& library() {
  static std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;
  return clips;
}

// Low byte first, as WAV requires: 0x1234 becomes 0x34, 0x12.
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v & 0xff));
  out.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, std::uint16_t(v & 0xffff));
  put16(out, std::uint16_t(v >> 16));
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::findByName(const std::string& name) {
  auto& clips = library();
  auto it = clips.find(name);
  if (it != clips.end()) return it->second;
  std::vector<float> samples = ClipSynth::make(name);
  // An unknown name is not remembered, so asking again runs the lookup in ClipSynth again.
  if (samples.empty()) return nullptr;
  auto clip = std::make_shared<AudioClip>(name, ClipSynth::kSampleRate, samples);
  clips.emplace(name, clip);
  return clip;
}

std::vector<std::string> AudioClip::names() { return ClipSynth::names(); }

AudioClip::AudioClip(std::string name, int sampleRate, const std::vector<float>& samples)
    : m_name(std::move(name)), m_sampleRate(sampleRate) {
  m_pcm.reserve(samples.size());
  // 0.5 becomes 16384 (16383.5 rounded away from zero), while 2.0 is clamped to 1 and becomes
  // 32767. Scaling by 32767 both ways keeps -1 and 1 exact.
  for (float s : samples)
    m_pcm.push_back(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.f, 1.f) * 32767.f)));
}

std::vector<float> AudioClip::samples() const {
  std::vector<float> out;
  out.reserve(m_pcm.size());
  for (std::int16_t v : m_pcm) out.push_back(float(v) / 32767.f);
  return out;
}

std::vector<std::uint8_t> AudioClip::wav() const {
  std::vector<std::uint8_t> out;
  auto dataBytes = std::uint32_t(m_pcm.size() * 2);
  out.reserve(44 + dataBytes);
  for (char c : std::string("RIFF")) out.push_back(std::uint8_t(c));
  // The RIFF size leaves out its own 8-byte start: 44 header bytes minus 8 gives 36, plus the
  // data.
  put32(out, 36 + dataBytes);
  for (char c : std::string("WAVEfmt ")) out.push_back(std::uint8_t(c));
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, std::uint32_t(m_sampleRate));
  // Bytes per second, at 2 bytes per mono sample: a rate of 44100 gives 88200.
  put32(out, std::uint32_t(m_sampleRate) * 2);
  put16(out, 2);
  put16(out, 16);
  for (char c : std::string("data")) out.push_back(std::uint8_t(c));
  put32(out, dataBytes);
  // The cast keeps the bit pattern of negative samples, so -1 is written as 0xffff.
  for (std::int16_t v : m_pcm) put16(out, std::uint16_t(v));
  return out;
}

}  // namespace engine
