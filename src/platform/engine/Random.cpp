/*
 * Draws every number from one shared generator that starts from a fixed seed, so the same calls in
 * the same order repeat the same numbers.
 */
#include "platform/engine/Random.h"

#include <random>

namespace engine {
namespace {
std::mt19937_64& generator() {
  static std::mt19937_64 g(0x5eed);
  return g;
}
}  // namespace

void Random::seed(std::uint64_t s) { generator().seed(s); }

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  // The distribution includes both ends, hence hi - 1: range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> d(lo, hi - 1);
  return d(generator());
}

float Random::rangeFloat(float lo, float hi) {
  if (hi <= lo) return lo;
  std::uniform_real_distribution<float> d(lo, hi);
  return d(generator());
}

float Random::value() { return rangeFloat(0.f, 1.f); }

}  // namespace engine
