#pragma once
// The ranges of the stored values of Keys.h, and the two rules that keep them. A store may hold anything
// (an old build, a damaged or edited file), so a level index, level number, cash or count is clamped
// into its range where it is read to be used or shown; and an amount added to cash saturates at int's
// maximum rather than overflow. The game's own writes then never leave a range.

#include <algorithm>
#include <climits>

#include "busgame/Levels.h"

namespace keys {

// Levels: indices 0..kLastLevelIndex in the store, shown as 1..kLevelCount; as many as the level
// list (levels/levels.json) holds.
inline constexpr int kLevelCount = BUSGAME_LEVEL_COUNT;
inline constexpr int kLastLevelIndex = kLevelCount - 1;

// "CurrentLevel", "LockLevels", "restartlevel".
inline int levelIndex(int stored) { return std::clamp(stored, 0, kLastLevelIndex); }
// "LastLevel": 1..kLevelCount once a level was played, 0 on a fresh install.
inline int levelNumber(int stored) { return std::clamp(stored, 0, kLevelCount); }
// "HighScore" and counts such as "GSFT": never below 0.
inline int notBelowZero(int stored) { return std::max(stored, 0); }

// value + amount, held at INT_MAX (or INT_MIN) where it would overflow.
inline int addSaturating(int value, int amount) {
  const long long sum = static_cast<long long>(value) + amount;
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}
// Cash after a reward: what the store holds (never below 0) plus the amount, at most INT_MAX.
inline int cashPlus(int stored, int amount) { return addSaturating(notBelowZero(stored), amount); }

}  // namespace keys
