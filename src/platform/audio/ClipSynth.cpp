/*
 * Makes named clips from registered makers and supplies the sound tools they use. make looks up
 * the maker, returns cached samples if they are usable, and otherwise runs the maker and stores
 * its result when the cache is enabled. The synth functions work in place on a float buffer at
 * 44,100 samples per second.
 */
#include "platform/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/engine/AssetCache.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {
std::map<std::string, ClipSynth::Maker, std::less<>>& makers() {
  static std::map<std::string, ClipSynth::Maker, std::less<>> m;
  return m;
}
}  // namespace

void ClipSynth::add(const std::string& name, Maker maker) {
  if (!makers().emplace(name, std::move(maker)).second)
    log::warning("clip synth: '" + name + "' registered twice; keeping the first");
}

std::vector<std::string> ClipSynth::names() {
  std::vector<std::string> out;
  for (const auto& [name, maker] : makers()) out.push_back(name);
  return out;
}

std::vector<float> ClipSynth::make(const std::string& name) {
  auto it = makers().find(name);
  if (it == makers().end()) return {};
  // Made once per build of the game, then read from the data folder.
  const std::string kind = "clip-" + name;
  const std::uint64_t key = AssetCache::key(kind + " " + std::to_string(kSampleRate));
  // The cache holds raw floats; a size that is not a whole number of them is treated as a miss and
  // the clip is made again.
  if (auto bytes = AssetCache::read(kind, key); bytes && bytes->size() % sizeof(float) == 0) {
    std::vector<float> samples(bytes->size() / sizeof(float));
    std::memcpy(samples.data(), bytes->data(), bytes->size());
    return samples;
  }
  std::vector<float> samples = it->second();
  if (AssetCache::enabled()) {
    std::vector<std::uint8_t> bytes(samples.size() * sizeof(float));
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    AssetCache::write(kind, key, bytes);
  }
  return samples;
}

namespace synth {

Filter Filter::make(float hz, float q, int kind, const Filter* keep) {
  Filter f;
  // Carries over the last two inputs and outputs, so a retuned filter continues its signal without
  // a jump.
  if (keep) {
    f.m_x1 = keep->m_x1;
    f.m_x2 = keep->m_x2;
    f.m_y1 = keep->m_y1;
    f.m_y2 = keep->m_y2;
  }
  // Keeps the frequency below half the sample rate: at most 19,845 Hz.
  float w = kTau * std::clamp(hz, 10.f, kRate * 0.45f) / kRate;
  float alpha = std::sin(w) / (2.f * q), c = std::cos(w);
  float a0 = 1.f + alpha;
  float b0, b1, b2;
  if (kind == 0) {
    b0 = (1.f - c) / 2.f, b1 = 1.f - c, b2 = (1.f - c) / 2.f;
  } else if (kind == 1) {
    b0 = (1.f + c) / 2.f, b1 = -(1.f + c), b2 = (1.f + c) / 2.f;
  } else {
    b0 = alpha, b1 = 0.f, b2 = -alpha;
  }
  // Dividing by a0 here spares operator() a division per sample.
  f.m_b0 = b0 / a0;
  f.m_b1 = b1 / a0;
  f.m_b2 = b2 / a0;
  f.m_a1 = -2.f * c / a0;
  f.m_a2 = (1.f - alpha) / a0;
  return f;
}

void normalise(Buffer& b, float peak) {
  float m = 0.f;
  for (float s : b) m = std::max(m, std::abs(s));
  // A silent or empty buffer would otherwise divide by zero.
  if (m <= 0.f) return;
  for (float& s : b) s *= peak / m;
}

void fadeEnds(Buffer& b, float seconds) {
  // At most half the buffer, so the two fades never overlap. The default 0.004 s gives 176
  // samples.
  std::size_t n = std::min(b.size() / 2, std::size_t(seconds * kRate));
  for (std::size_t i = 0; i < n; ++i) {
    float k = float(i) / float(n);
    b[i] *= k;
    b[b.size() - 1 - i] *= k;
  }
}

void strike(Buffer& b, float at, float hz, float amplitude, std::initializer_list<Partial> partials,
            float length, bool wrap) {
  std::size_t start = std::size_t(at * kRate);
  std::size_t n = std::size_t(length * kRate);
  for (const Partial& p : partials) {
    // A rotating phasor and a decay factor per sample: no sin or exp in the loop.
    double step = double(kTau) * double(hz) * double(p.ratio) / double(kRate);
    double c = std::cos(step), s = std::sin(step);
    double re = 1.0, im = 0.0;
    double env = double(amplitude) * double(p.amplitude);
    // After p.decay seconds the envelope has fallen to 1/e, about 37%.
    double fade = std::exp(-1.0 / (double(p.decay) * double(kRate)));
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t j = start + i;
      if (j >= b.size()) {
        if (!wrap) break;
        // In a 100-sample loop, index 130 lands on sample 30.
        j %= b.size();
      }
      // Rises from 0 to full over 4 ms, about 176 samples, to avoid a click.
      double attack = std::min(1.0, double(i) / (0.004 * double(kRate)));
      b[j] += float(env * attack * im);
      // Turns the phasor by one step; r holds the new real part because im still needs the old
      // one.
      double r = re * c - im * s;
      im = re * s + im * c;
      re = r;
      env *= fade;
    }
  }
}

// Twelve semitones double the frequency: 12 gives 880 Hz, -12 gives 220 Hz.
float note(int semitonesFromA4) { return 440.f * std::pow(2.f, float(semitonesFromA4) / 12.f); }

}  // namespace synth

}  // namespace engine
