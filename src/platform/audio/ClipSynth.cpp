#include "platform/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/constants.hpp>
#include <string>

namespace engine {

namespace {

constexpr float kRate = float(ClipSynth::kSampleRate);
constexpr float kTau = glm::two_pi<float>();

using Buffer = std::vector<float>;

Buffer silence(float seconds) { return Buffer(std::size_t(seconds * kRate), 0.f); }
float timeOf(std::size_t i) { return float(i) / kRate; }

class Noise {
 public:
  explicit Noise(std::uint32_t seed) : m_state(seed * 2654435761u + 1u) {}
  float next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return float(m_state) / 2147483648.f - 1.f;
  }

 private:
  std::uint32_t m_state;
};

// A second-order filter (the usual cookbook forms).
class Filter {
 public:
  static Filter lowPass(float hz, float q = 0.707f) { return make(hz, q, 0); }
  static Filter highPass(float hz, float q = 0.707f) { return make(hz, q, 1); }
  static Filter bandPass(float hz, float q) { return make(hz, q, 2); }
  float operator()(float x) {
    float y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
    m_x2 = m_x1;
    m_x1 = x;
    m_y2 = m_y1;
    m_y1 = y;
    return y;
  }
  // Retune without clearing the state (sweeps).
  void retune(float hz, float q, int kind) { *this = make(hz, q, kind, this); }

 private:
  static Filter make(float hz, float q, int kind, const Filter* keep = nullptr) {
    Filter f;
    if (keep) {
      f.m_x1 = keep->m_x1;
      f.m_x2 = keep->m_x2;
      f.m_y1 = keep->m_y1;
      f.m_y2 = keep->m_y2;
    }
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
    f.m_b0 = b0 / a0;
    f.m_b1 = b1 / a0;
    f.m_b2 = b2 / a0;
    f.m_a1 = -2.f * c / a0;
    f.m_a2 = (1.f - alpha) / a0;
    return f;
  }
  float m_b0 = 1.f, m_b1 = 0.f, m_b2 = 0.f, m_a1 = 0.f, m_a2 = 0.f;
  float m_x1 = 0.f, m_x2 = 0.f, m_y1 = 0.f, m_y2 = 0.f;
};

void normalise(Buffer& b, float peak) {
  float m = 0.f;
  for (float s : b) m = std::max(m, std::abs(s));
  if (m <= 0.f) return;
  for (float& s : b) s *= peak / m;
}

// Short fades at both ends so a one-shot never starts or stops with a click.
void fadeEnds(Buffer& b, float seconds = 0.004f) {
  std::size_t n = std::min(b.size() / 2, std::size_t(seconds * kRate));
  for (std::size_t i = 0; i < n; ++i) {
    float k = float(i) / float(n);
    b[i] *= k;
    b[b.size() - 1 - i] *= k;
  }
}

// A struck tone: partials at ratios of the base frequency, each fading with
// its own time; `wrap` writes the tail past the end over the start (loops).
struct Partial {
  float ratio, amplitude, decay;
};
void strike(Buffer& b, float at, float hz, float amplitude, std::initializer_list<Partial> partials,
            float length, bool wrap = false) {
  std::size_t start = std::size_t(at * kRate);
  std::size_t n = std::size_t(length * kRate);
  for (const Partial& p : partials) {
    // A rotating phasor and a decay factor per sample: no sin or exp in the loop.
    double step = double(kTau) * double(hz) * double(p.ratio) / double(kRate);
    double c = std::cos(step), s = std::sin(step);
    double re = 1.0, im = 0.0;
    double env = double(amplitude) * double(p.amplitude);
    double fade = std::exp(-1.0 / (double(p.decay) * double(kRate)));
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t j = start + i;
      if (j >= b.size()) {
        if (!wrap) break;
        j %= b.size();
      }
      double attack = std::min(1.0, double(i) / (0.004 * double(kRate)));
      b[j] += float(env * attack * im);
      double r = re * c - im * s;
      im = re * s + im * c;
      re = r;
      env *= fade;
    }
  }
}

const std::initializer_list<Partial> kBell = {
    {1.f, 1.f, 0.35f}, {2.f, 0.45f, 0.2f}, {3.01f, 0.25f, 0.12f}, {4.2f, 0.12f, 0.08f}};
const std::initializer_list<Partial> kPluck = {{1.f, 1.f, 0.18f}, {2.f, 0.35f, 0.1f}, {3.f, 0.15f, 0.06f}};

float note(int semitonesFromA4) { return 440.f * std::pow(2.f, float(semitonesFromA4) / 12.f); }

}  // namespace

const std::vector<std::string>& ClipSynth::names() {
  static const std::vector<std::string> n = {"engine", "horn",   "crash1", "crash2",  "crash3", "crash4",
                                             "crash5", "crash6", "crash7", "warning", "finish", "start",
                                             "life",   "cash",   "color",  "click",   "music"};
  return n;
}

std::vector<float> ClipSynth::make(const std::string& name) {
  if (name == "engine") return engine();
  if (name == "horn") return horn();
  if (name.size() == 6 && name.starts_with("crash") && name[5] >= '1' && name[5] <= '7')
    return crash(name[5] - '0');
  if (name == "warning") return warning();
  if (name == "finish") return finish();
  if (name == "start") return start();
  if (name == "life") return life();
  if (name == "cash") return cash();
  if (name == "color") return color();
  if (name == "click") return click();
  if (name == "music") return music();
  return {};
}

std::vector<float> ClipSynth::engine() {
  // A diesel at idle: harmonics of 36 Hz, pulsed at the firing rate. Every
  // frequency is a whole number of hertz, so one second loops exactly.
  Buffer b = silence(1.f);
  const float amps[] = {1.f, 0.85f, 0.7f, 0.45f, 0.3f, 0.32f, 0.18f, 0.14f, 0.1f, 0.08f, 0.06f, 0.05f};
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = timeOf(i);
    float v = 0.f;
    for (int k = 1; k <= 12; ++k)
      v += amps[k - 1] * std::sin(kTau * 36.f * float(k) * t + float(k * k) * 0.7f);
    float firing = 0.55f + 0.45f * std::pow(0.5f + 0.5f * std::sin(kTau * 54.f * t), 3.f);
    float wobble = 1.f + 0.12f * std::sin(kTau * 3.f * t);
    b[i] = std::tanh(0.6f * v * firing * wobble);
  }
  normalise(b, 0.8f);
  return b;
}

std::vector<float> ClipSynth::horn() {
  Buffer b = silence(0.9f);
  Filter lp = Filter::lowPass(2600.f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = timeOf(i);
    float env = std::min(1.f, t / 0.02f) * std::min(1.f, (0.9f - t) / 0.12f);
    float v = 0.f;
    for (float hz : {311.f, 392.f})
      for (int k = 1; k <= 10; ++k)
        v += std::sin(kTau * hz * float(k) * t * (1.f + 0.002f * std::sin(kTau * 5.f * t))) / float(k);
    b[i] = std::tanh(1.4f * lp(v * 0.4f)) * env;
  }
  normalise(b, 0.85f);
  return b;
}

std::vector<float> ClipSynth::crash(int variant) {
  Noise noise(std::uint32_t(variant) * 977u);
  Buffer b = silence(variant == 6 ? 0.9f : 0.75f);
  auto thud = [&](float at, float hz, float amount) {
    Filter lp = Filter::lowPass(900.f);
    for (std::size_t i = std::size_t(at * kRate); i < b.size(); ++i) {
      float t = timeOf(i) - at;
      float f = hz * (1.f + 1.5f * std::exp(-t / 0.03f));
      b[i] += amount * (std::sin(kTau * f * t) * std::exp(-t / 0.12f) +
                        0.8f * lp(noise.next()) * std::exp(-t / 0.05f));
    }
  };
  auto metal = [&](float at, float base, float amount, float decay) {
    const float ratios[] = {1.f, 2.27f, 3.59f, 5.03f, 6.71f};
    for (std::size_t i = std::size_t(at * kRate); i < b.size(); ++i) {
      float t = timeOf(i) - at;
      float v = 0.f;
      for (int k = 0; k < 5; ++k)
        v += std::sin(kTau * base * ratios[k] * t) * std::exp(-t / (decay / float(k + 1)));
      b[i] += amount * v * 0.3f;
    }
  };
  auto burst = [&](float at, float length, Filter f, float amount) {
    for (std::size_t i = std::size_t(at * kRate); i < b.size(); ++i) {
      float t = timeOf(i) - at;
      b[i] += amount * f(noise.next()) * std::exp(-t / length);
    }
  };
  switch (variant) {
    case 1:  // a heavy thud
      thud(0.f, 55.f, 1.f);
      burst(0.f, 0.08f, Filter::lowPass(1800.f), 0.5f);
      break;
    case 2:  // a metal bang
      burst(0.f, 0.02f, Filter::highPass(2000.f), 0.8f);
      metal(0.f, 420.f, 1.f, 0.35f);
      thud(0.f, 70.f, 0.5f);
      break;
    case 3: {  // glass breaking
      burst(0.f, 0.15f, Filter::highPass(3000.f), 1.f);
      for (int k = 0; k < 14; ++k) {
        float at = 0.02f + 0.04f * float(k) + 0.02f * noise.next();
        strike(b, std::max(0.f, at), 2400.f + 1800.f * (0.5f + 0.5f * noise.next()), 0.25f, kBell, 0.2f);
      }
      break;
    }
    case 4: {  // a crunch of bodywork
      Filter bp = Filter::bandPass(800.f, 1.2f);
      for (std::size_t i = 0; i < b.size(); ++i) {
        float t = timeOf(i);
        float grain = (std::sin(kTau * 23.f * t) > 0.2f ? 1.f : 0.35f) * std::exp(-t / 0.22f);
        b[i] += 1.4f * bp(noise.next()) * grain;
      }
      thud(0.f, 62.f, 0.6f);
      break;
    }
    case 5:  // two knocks and a rattle
      thud(0.f, 80.f, 0.9f);
      thud(0.12f, 65.f, 0.8f);
      metal(0.12f, 610.f, 0.4f, 0.25f);
      break;
    case 6: {  // a long scrape
      Filter bp = Filter::bandPass(1200.f, 4.f);
      for (std::size_t i = 0; i < b.size(); ++i) {
        float t = timeOf(i);
        if (i % 64 == 0) bp.retune(1300.f - 900.f * (t / 0.9f), 4.f, 2);
        float env = std::min(1.f, t / 0.03f) * std::exp(-t / 0.5f);
        b[i] += 2.5f * bp(noise.next()) * env * (0.7f + 0.3f * std::sin(kTau * 31.f * t));
      }
      thud(0.f, 90.f, 0.5f);
      break;
    }
    default:  // a big boom
      thud(0.f, 42.f, 1.2f);
      burst(0.f, 0.25f, Filter::lowPass(500.f), 1.f);
      for (float& s : b) s = std::tanh(2.f * s);
      break;
  }
  fadeEnds(b);
  normalise(b, 0.9f);
  return b;
}

std::vector<float> ClipSynth::warning() {
  // Two beeps a second while it loops.
  Buffer b = silence(0.5f);
  for (std::size_t i = 0; i < std::size_t(0.16f * kRate); ++i) {
    float t = timeOf(i);
    float env = std::min(1.f, t / 0.005f) * std::min(1.f, (0.16f - t) / 0.01f);
    b[i] = env * (std::sin(kTau * 1000.f * t) + 0.3f * std::sin(kTau * 3000.f * t));
  }
  normalise(b, 0.6f);
  return b;
}

std::vector<float> ClipSynth::finish() {
  Buffer b = silence(1.8f);
  const int arp[] = {3, 7, 10, 15};  // C5 E5 G5 C6 (semitones from A4)
  for (int i = 0; i < 4; ++i) strike(b, 0.11f * float(i), note(arp[i]), 0.7f, kBell, 0.6f);
  for (int n : {3, 7, 10, 15}) strike(b, 0.5f, note(n), 0.45f, {{1.f, 1.f, 0.7f}, {2.f, 0.3f, 0.4f}}, 1.3f);
  fadeEnds(b);
  normalise(b, 0.85f);
  return b;
}

std::vector<float> ClipSynth::start() {
  Buffer b = silence(0.9f);
  strike(b, 0.f, note(0), 0.8f, kPluck, 0.2f);
  strike(b, 0.22f, note(0), 0.8f, kPluck, 0.2f);
  strike(b, 0.44f, note(12), 1.f, kBell, 0.45f);
  fadeEnds(b);
  normalise(b, 0.8f);
  return b;
}

std::vector<float> ClipSynth::life() {
  Buffer b = silence(0.45f);
  float phase = 0.f;
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = timeOf(i);
    float hz = 600.f + 1600.f * (t / 0.45f);
    phase += kTau * hz / kRate;
    float env = std::min(1.f, t / 0.01f) * std::exp(-t / 0.2f);
    b[i] = env * (std::sin(phase) + 0.3f * std::sin(2.f * phase));
  }
  strike(b, 0.12f, note(27), 0.4f, kBell, 0.3f);
  fadeEnds(b);
  normalise(b, 0.75f);
  return b;
}

std::vector<float> ClipSynth::cash() {
  Noise noise(31);
  Buffer b = silence(0.7f);
  Filter hp = Filter::highPass(4000.f);
  for (std::size_t i = 0; i < std::size_t(0.03f * kRate); ++i)
    b[i] += 0.6f * hp(noise.next()) * std::exp(-timeOf(i) / 0.008f);
  strike(b, 0.04f, note(22), 0.8f, kBell, 0.6f);  // G6
  strike(b, 0.12f, note(27), 1.f, kBell, 0.55f);  // C7
  fadeEnds(b);
  normalise(b, 0.8f);
  return b;
}

std::vector<float> ClipSynth::color() {
  // A rising shimmer for a fresh coat of paint.
  Noise noise(77);
  Buffer b = silence(0.7f);
  Filter bp = Filter::bandPass(500.f, 2.f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = timeOf(i);
    if (i % 64 == 0) bp.retune(500.f + 5000.f * (t / 0.7f), 2.f, 2);
    float env = std::sin(glm::pi<float>() * t / 0.7f);
    b[i] += 0.9f * bp(noise.next()) * env;
  }
  const int sparkle[] = {10, 14, 17, 22, 26};
  for (int i = 0; i < 5; ++i) strike(b, 0.08f + 0.1f * float(i), note(sparkle[i]), 0.3f, kBell, 0.25f);
  fadeEnds(b);
  normalise(b, 0.7f);
  return b;
}

std::vector<float> ClipSynth::click() {
  Buffer b = silence(0.06f);
  Noise noise(5);
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = timeOf(i);
    b[i] = std::exp(-t / 0.008f) * (std::sin(kTau * 1800.f * t) + 0.3f * noise.next());
  }
  fadeEnds(b, 0.001f);
  normalise(b, 0.6f);
  return b;
}

std::vector<float> ClipSynth::music() {
  // Four bars at 120 beats a minute, C G Am F, with bass, soft chords, a
  // plucked arpeggio, kick and hats. Tails wrap to the start: a seamless loop.
  const float beat = 0.5f;
  Buffer b = silence(16.f * beat);
  Noise noise(11);
  const int roots[] = {-9, -2, 0, -4};  // C4 G4 A4 F4 from A4
  const int chords[4][3] = {{3, 7, 10}, {-2, 2, 5}, {0, 3, 7}, {-4, 0, 3}};
  for (int bar = 0; bar < 4; ++bar) {
    float at = float(bar) * 4.f * beat;
    for (int k = 0; k < 4; ++k)
      strike(b, at + float(k) * beat, note(roots[bar] - 24), 0.55f, {{1.f, 1.f, 0.35f}, {2.f, 0.4f, 0.2f}},
             0.5f, true);
    for (int n : chords[bar])
      strike(b, at, note(n), 0.13f, {{1.f, 1.f, 1.4f}, {2.f, 0.2f, 0.6f}}, 2.2f, true);
    const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int k = 0; k < 8; ++k)
      strike(b, at + float(k) * beat * 0.5f, note(chords[bar][pattern[k]] + 12), 0.22f, kPluck, 0.35f, true);
  }
  for (int k = 0; k < 16; ++k) {
    float at = float(k) * beat;
    if (k % 2 == 0) {
      for (std::size_t i = 0; i < std::size_t(0.2f * kRate); ++i) {
        float t = timeOf(i);
        std::size_t j = (std::size_t(at * kRate) + i) % b.size();
        b[j] += 0.7f * std::sin(kTau * (50.f + 120.f * std::exp(-t / 0.03f)) * t) * std::exp(-t / 0.09f);
      }
    }
    Filter hp = Filter::highPass(7000.f);
    for (std::size_t i = 0; i < std::size_t(0.05f * kRate); ++i) {
      std::size_t j = (std::size_t((at + beat * 0.5f) * kRate) + i) % b.size();
      b[j] += 0.18f * hp(noise.next()) * std::exp(-timeOf(i) / 0.015f);
    }
  }
  normalise(b, 0.7f);
  return b;
}

}  // namespace engine
