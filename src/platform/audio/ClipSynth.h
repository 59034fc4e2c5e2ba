#pragma once
// The game's sounds, made by code: tones, filtered noise and envelopes,
// the same every run (fixed noise seeds). Loops ("engine", "warning",
// "music") are built from whole cycles, or wrap their tails around, so they
// repeat without a click.

#include <string>
#include <vector>

namespace engine {

class ClipSynth {
 public:
  static constexpr int kSampleRate = 44100;
  static const std::vector<std::string>& names();
  // The samples of a named clip, made now; empty for an unknown name.
  static std::vector<float> make(const std::string& name);

 private:
  static std::vector<float> engine();
  static std::vector<float> horn();
  static std::vector<float> crash(int variant);
  static std::vector<float> warning();
  static std::vector<float> finish();
  static std::vector<float> start();
  static std::vector<float> life();
  static std::vector<float> cash();
  static std::vector<float> color();
  static std::vector<float> click();
  static std::vector<float> music();
};

}  // namespace engine
