/*
 * Synthesises the game's sound clips from sine waves, struck notes and filtered noise, and
 * registers a generator for each under a name. A generator starts from a silent buffer of fixed
 * length, writes or mixes its layers into it and sets the level last, so the layers' amounts
 * matter only relative to each other. Noise sources are local and have fixed seeds, so a clip
 * comes out the same on each run. Clips meant to loop leave out the fade at the ends, which would
 * break the seam.
 */
#include "content/GameSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/audio/ClipSynth.h"

namespace content {

namespace {

using namespace engine::synth;

// The partials at 3.01 and 4.2 sit off the whole multiples, which gives the bell its slightly
// metallic ring; kPluck keeps to 1, 2 and 3.
const std::initializer_list<Partial> kBell = {
    {1.f, 1.f, 0.35f}, {2.f, 0.45f, 0.2f}, {3.01f, 0.25f, 0.12f}, {4.2f, 0.12f, 0.08f}};
const std::initializer_list<Partial> kPluck = {{1.f, 1.f, 0.18f}, {2.f, 0.35f, 0.1f}, {3.f, 0.15f, 0.06f}};

Buffer engineIdle() {
  // A diesel at idle: harmonics of 36 Hz, pulsed at the firing rate. Every
  // frequency is a whole number of hertz, so one second loops exactly.
  Buffer b = silence(1.f);
  const float amps[] = {1.f, 0.85f, 0.7f, 0.45f, 0.3f, 0.32f, 0.18f, 0.14f, 0.1f, 0.08f, 0.06f, 0.05f};
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = timeOf(i);
    float v = 0.f;
    // The phase offset grows with k squared, so the harmonics don't all start together and pile up
    // into one sharp peak per cycle.
    for (int k = 1; k <= 12; ++k)
      v += amps[k - 1] * std::sin(kTau * 36.f * float(k) * t + float(k * k) * 0.7f);
    // Swings between 0.55 and 1; the cube narrows the pulses. 54 Hz against the 36 Hz base gives
    // three pulses in two cycles.
    float firing = 0.55f + 0.45f * std::pow(0.5f + 0.5f * std::sin(kTau * 54.f * t), 3.f);
    float wobble = 1.f + 0.12f * std::sin(kTau * 3.f * t);
    b[i] = std::tanh(0.6f * v * firing * wobble);
  }
  // No fadeEnds here: it would be heard as a dip once a second in the loop.
  normalise(b, 0.8f);
  return b;
}

Buffer horn() {
  Buffer b = silence(0.9f);
  Filter lp = Filter::lowPass(2600.f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = timeOf(i);
    // Rises over 20 ms and falls to 0 over the last 120 ms, so the clip needs no separate fade.
    // The 0.9 must match the buffer's length.
    float env = std::min(1.f, t / 0.02f) * std::min(1.f, (0.9f - t) / 0.12f);
    float v = 0.f;
    for (float hz : {311.f, 392.f})
      for (int k = 1; k <= 10; ++k)
        v += std::sin(kTau * hz * float(k) * t * (1.f + 0.002f * std::sin(kTau * 5.f * t))) / float(k);
    // The envelope is applied after tanh, so the tone stays equally driven while it fades.
    b[i] = std::tanh(1.4f * lp(v * 0.4f)) * env;
  }
  normalise(b, 0.85f);
  return b;
}

Buffer crash(int variant) {
  // The helpers below share this one noise stream, so changing the order of their calls changes
  // the sound of the variant.
  Noise noise(std::uint32_t(variant) * 977u);
  Buffer b = silence(variant == 6 ? 0.9f : 0.75f);
  auto thud = [&](float at, float hz, float amount) {
    Filter lp = Filter::lowPass(900.f);
    for (std::size_t i = std::size_t(at * kRate); i < b.size(); ++i) {
      float t = timeOf(i) - at;
      // The factor falls from 2.5 towards 1, which makes the punch of the hit: a 55 Hz thud starts
      // at 137.5 Hz.
      float f = hz * (1.f + 1.5f * std::exp(-t / 0.03f));
      b[i] += amount * (std::sin(kTau * f * t) * std::exp(-t / 0.12f) +
                        0.8f * lp(noise.next()) * std::exp(-t / 0.05f));
    }
  };
  // Uneven ratios keep the partials from blending into one musical note. Higher ones die sooner:
  // with a decay of 0.35 the fifth has 0.07 s.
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
  // The filter is taken by value, so each burst works on its own copy.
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
        // Shards are spaced 0.04 s apart, from 0.02 to 0.54 s before the random shift. The max
        // below keeps a shift from placing one before the start of the clip.
        float at = 0.02f + 0.04f * float(k) + 0.02f * noise.next();
        strike(b, std::max(0.f, at), 2400.f + 1800.f * (0.5f + 0.5f * noise.next()), 0.25f, kBell, 0.2f);
      }
      break;
    }
    case 4: {  // a crunch of bodywork
      Filter bp = Filter::bandPass(800.f, 1.2f);
      for (std::size_t i = 0; i < b.size(); ++i) {
        float t = timeOf(i);
        // A gate switching 23 times a second between full and 0.35 chops the noise into grains
        // while the whole dies away.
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
        // The centre slides from 1300 down to 400 Hz over the 0.9 s that only this variant has.
        // Retuning every 64 samples avoids working out the filter anew for each one.
        if (i % 64 == 0) bp.retune(1300.f - 900.f * (t / 0.9f), 4.f, 2);
        float env = std::min(1.f, t / 0.03f) * std::exp(-t / 0.5f);
        b[i] += 2.5f * bp(noise.next()) * env * (0.7f + 0.3f * std::sin(kTau * 31.f * t));
      }
      thud(0.f, 90.f, 0.5f);
      break;
    }
    // Also catches any number without a case of its own.
    default:  // a big boom
      thud(0.f, 42.f, 1.2f);
      burst(0.f, 0.25f, Filter::lowPass(500.f), 1.f);
      // Squashes the mixed layers, which makes the boom denser and holds it within -1 to 1.
      for (float& s : b) s = std::tanh(2.f * s);
      break;
  }
  fadeEnds(b);
  normalise(b, 0.9f);
  return b;
}

Buffer warning() {
  // Two beeps a second while it loops.
  Buffer b = silence(0.5f);
  // Only the first 0.16 s is filled; the other 0.34 s stays silent as the gap between beeps.
  for (std::size_t i = 0; i < std::size_t(0.16f * kRate); ++i) {
    float t = timeOf(i);
    // Reaches 0 just as the beep ends, so there is no click at the step into silence.
    float env = std::min(1.f, t / 0.005f) * std::min(1.f, (0.16f - t) / 0.01f);
    b[i] = env * (std::sin(kTau * 1000.f * t) + 0.3f * std::sin(kTau * 3000.f * t));
  }
  normalise(b, 0.6f);
  return b;
}

Buffer finish() {
  Buffer b = silence(1.8f);
  const int arp[] = {3, 7, 10, 15};  // C5 E5 G5 C6 (semitones from A4)
  for (int i = 0; i < 4; ++i) strike(b, 0.11f * float(i), note(arp[i]), 0.7f, kBell, 0.6f);
  // The held chord starts at 0.5 s, after the last arpeggio note at 0.33 s, and its 1.3 s run to
  // the end of the buffer.
  for (int n : {3, 7, 10, 15}) strike(b, 0.5f, note(n), 0.45f, {{1.f, 1.f, 0.7f}, {2.f, 0.3f, 0.4f}}, 1.3f);
  fadeEnds(b);
  normalise(b, 0.85f);
  return b;
}

Buffer startJingle() {
  Buffer b = silence(0.9f);
  strike(b, 0.f, note(0), 0.8f, kPluck, 0.2f);
  strike(b, 0.22f, note(0), 0.8f, kPluck, 0.2f);
  // An octave above the two plucks, and on the bell, so that it stands out as the "go".
  strike(b, 0.44f, note(12), 1.f, kBell, 0.45f);
  fadeEnds(b);
  normalise(b, 0.8f);
  return b;
}

Buffer lifeChime() {
  Buffer b = silence(0.45f);
  float phase = 0.f;
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = timeOf(i);
    float hz = 600.f + 1600.f * (t / 0.45f);
    // The phase is summed step by step because the pitch moves. Using hz * t instead would sweep
    // too far, ending near 3800 Hz rather than 2200.
    phase += kTau * hz / kRate;
    float env = std::min(1.f, t / 0.01f) * std::exp(-t / 0.2f);
    b[i] = env * (std::sin(phase) + 0.3f * std::sin(2.f * phase));
  }
  strike(b, 0.12f, note(27), 0.4f, kBell, 0.3f);
  fadeEnds(b);
  normalise(b, 0.75f);
  return b;
}

Buffer cash() {
  Noise noise(31);
  Buffer b = silence(0.7f);
  Filter hp = Filter::highPass(4000.f);
  // A 30 ms tick of bright noise, over before the first bell at 0.04 s.
  for (std::size_t i = 0; i < std::size_t(0.03f * kRate); ++i)
    b[i] += 0.6f * hp(noise.next()) * std::exp(-timeOf(i) / 0.008f);
  strike(b, 0.04f, note(22), 0.8f, kBell, 0.6f);  // G6
  strike(b, 0.12f, note(27), 1.f, kBell, 0.55f);  // C7
  fadeEnds(b);
  normalise(b, 0.8f);
  return b;
}

Buffer colour() {
  // A rising shimmer for a fresh coat of paint.
  Noise noise(77);
  Buffer b = silence(0.7f);
  Filter bp = Filter::bandPass(500.f, 2.f);
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = timeOf(i);
    if (i % 64 == 0) bp.retune(500.f + 5000.f * (t / 0.7f), 2.f, 2);
    // Half a sine wave: silent at both ends and loudest at 0.35 s.
    float env = std::sin((kTau * 0.5f) * t / 0.7f);
    b[i] += 0.9f * bp(noise.next()) * env;
  }
  const int sparkle[] = {10, 14, 17, 22, 26};
  for (int i = 0; i < 5; ++i) strike(b, 0.08f + 0.1f * float(i), note(sparkle[i]), 0.3f, kBell, 0.25f);
  fadeEnds(b);
  normalise(b, 0.7f);
  return b;
}

Buffer click() {
  Buffer b = silence(0.06f);
  Noise noise(5);
  for (std::size_t i = 0; i < b.size(); ++i) {
    float t = timeOf(i);
    b[i] = std::exp(-t / 0.008f) * (std::sin(kTau * 1800.f * t) + 0.3f * noise.next());
  }
  // A very short fade, since the click itself dies away within a few hundredths of a second.
  fadeEnds(b, 0.001f);
  normalise(b, 0.6f);
  return b;
}

// A locked level: two short, falling, muffled knocks.
Buffer locked() {
  Buffer b = silence(0.26f);
  for (int k = 0; k < 2; ++k) {
    const float at = 0.12f * float(k), pitch = k == 0 ? 220.f : 165.f;
    // Adds to the buffer, so the second, lower knock at 0.12 s joins what is left of the first.
    for (std::size_t i = std::size_t(at * kRate); i < b.size(); ++i) {
      float t = timeOf(i) - at;
      b[i] += std::exp(-t / 0.035f) * (std::sin(kTau * pitch * t) + 0.35f * std::sin(kTau * 2.f * pitch * t));
    }
  }
  fadeEnds(b, 0.002f);
  normalise(b, 0.6f);
  return b;
}

Buffer music() {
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
    // Chords last 2.2 s in a bar of 2 s, so each overlaps the next and the last one wraps into the
    // first bar.
    for (int n : chords[bar])
      strike(b, at, note(n), 0.13f, {{1.f, 1.f, 1.4f}, {2.f, 0.2f, 0.6f}}, 2.2f, true);
    // Indexes into the bar's chord, one note each quarter of a second. In the C bar 0, 1, 2 pick
    // 3, 7, 10, played an octave up as 15, 19, 22.
    const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int k = 0; k < 8; ++k)
      strike(b, at + float(k) * beat * 0.5f, note(chords[bar][pattern[k]] + 12), 0.22f, kPluck, 0.35f, true);
  }
  for (int k = 0; k < 16; ++k) {
    float at = float(k) * beat;
    // Kicks fall on the first and third beat of each bar, hats half a beat after every beat.
    if (k % 2 == 0) {
      for (std::size_t i = 0; i < std::size_t(0.2f * kRate); ++i) {
        float t = timeOf(i);
        std::size_t j = (std::size_t(at * kRate) + i) % b.size();
        b[j] += 0.7f * std::sin(kTau * (50.f + 120.f * std::exp(-t / 0.03f)) * t) * std::exp(-t / 0.09f);
      }
    }
    Filter hp = Filter::highPass(7000.f);
    for (std::size_t i = 0; i < std::size_t(0.05f * kRate); ++i) {
      // The last hat ends at 7.8 s of 8, so the wrap matters only if the timing or lengths change.
      std::size_t j = (std::size_t((at + beat * 0.5f) * kRate) + i) % b.size();
      b[j] += 0.18f * hp(noise.next()) * std::exp(-timeOf(i) / 0.015f);
    }
  }
  normalise(b, 0.7f);
  return b;
}

}  // namespace

void GameSounds::registerAll() {
  using engine::ClipSynth;
  ClipSynth::add("engine", engineIdle);
  ClipSynth::add("horn", horn);
  // The lambda copies the number, as the loop variable is gone when a clip is generated later. A
  // count above 6 would register further booms.
  for (int variant = 1; variant <= kCrashVariants; ++variant)
    ClipSynth::add("crash" + std::to_string(variant), [variant] { return crash(variant); });
  ClipSynth::add("warning", warning);
  ClipSynth::add("finish", finish);
  ClipSynth::add("start", startJingle);
  ClipSynth::add("life", lifeChime);
  ClipSynth::add("cash", cash);
  ClipSynth::add("color", colour);
  ClipSynth::add("click", click);
  ClipSynth::add("locked", locked);
  ClipSynth::add("music", music);
}

}  // namespace content
