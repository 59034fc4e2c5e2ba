#pragma once
// Sounds made by code. The machinery lives here: a table of named clip
// makers that game content fills at start-up (ClipSynth::add), and the
// toolkit they are written with (tones, filtered noise, envelopes), the same
// every run so a clip never changes between runs. AudioClip asks for a clip
// by name at its first use.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace engine {

class ClipSynth {
 public:
  static constexpr int kSampleRate = 44100;
  using Maker = std::function<std::vector<float>()>;

  // Registers the maker of a named clip. A name registered twice keeps the
  // first maker and logs a warning.
  static void add(const std::string& name, Maker maker);
  // The registered names, sorted.
  static std::vector<std::string> names();
  // The samples of a named clip, made now; empty for an unknown name.
  static std::vector<float> make(const std::string& name);
};

// The toolkit clip makers are written with.
namespace synth {

inline constexpr float kRate = float(ClipSynth::kSampleRate);
inline constexpr float kTau = 6.28318530717958647692f;

using Buffer = std::vector<float>;

inline Buffer silence(float seconds) { return Buffer(std::size_t(seconds * kRate), 0.f); }
inline float timeOf(std::size_t i) { return float(i) / kRate; }

// Repeatable white noise in -1..1 (xorshift), one stream per seed.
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
  // Retune without clearing the state (sweeps); kind 0 low, 1 high, 2 band pass.
  void retune(float hz, float q, int kind) { *this = make(hz, q, kind, this); }

 private:
  static Filter make(float hz, float q, int kind, const Filter* keep = nullptr);
  float m_b0 = 1.f, m_b1 = 0.f, m_b2 = 0.f, m_a1 = 0.f, m_a2 = 0.f;
  float m_x1 = 0.f, m_x2 = 0.f, m_y1 = 0.f, m_y2 = 0.f;
};

// Scales the buffer so its loudest sample is `peak`; silence stays silent.
void normalise(Buffer& b, float peak);
// Short fades at both ends so a one-shot never starts or stops with a click.
void fadeEnds(Buffer& b, float seconds = 0.004f);

// A struck tone: partials at ratios of the base frequency, each fading with
// its own time; `wrap` writes the tail past the end over the start (loops).
struct Partial {
  float ratio, amplitude, decay;
};
void strike(Buffer& b, float at, float hz, float amplitude, std::initializer_list<Partial> partials,
            float length, bool wrap = false);

// The equal-tempered frequency `semitonesFromA4` above (or below) 440 Hz.
float note(int semitonesFromA4);

}  // namespace synth

}  // namespace engine
