#pragma once
// What the store remembers of each level's best run, read the same way by the
// gameplay scene (which raises it) and the level selection (which shows it),
// and how a star looks wherever it is shown.

#include <algorithm>
#include <glm/glm.hpp>

#include "platform/engine/Prefs.h"
#include "state/Keys.h"

namespace records {

inline constexpr int kMaxStars = 3;

// A star earned, and one not (yet).
inline constexpr glm::vec4 kEarnedStar{1.f, 0.82f, 0.25f, 1.f};
inline constexpr glm::vec4 kMissedStar{0.35f, 0.38f, 0.45f, 0.8f};

// The best stars of level `index`: 0 (never completed) .. 3, whatever a damaged store holds.
inline int storedStars(int index) {
  return std::clamp(engine::Prefs::getInt(keys::levelStarsKey(index)), 0, kMaxStars);
}

}  // namespace records
