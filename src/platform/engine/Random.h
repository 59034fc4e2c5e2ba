#pragma once
// The one random source of the game, seedable for reproducible runs.

#include <cstdint>

namespace engine {

class Random {
 public:
  static void seed(std::uint64_t seed);
  // Uniform integer in [lo, hi); returns lo when the range is empty.
  static int range(int lo, int hi);
  // Uniform float in [lo, hi].
  static float rangeFloat(float lo, float hi);
  static float value();  // [0, 1]
};

}  // namespace engine
