#pragma once
// The level selection's pages: as many as the level buttons need at a page's
// worth each, the last one partly filled. The scroll view's pages are evenly
// spaced positions 0, 1/(n-1), ..., 1, so a page and a position convert both
// ways. Free of the scene, so any level count can be checked.

#include <algorithm>
#include <cmath>

namespace levelpages {

// At least one page, even with no levels.
constexpr int pageCount(int levelCount, int perPage) {
  if (perPage < 1 || levelCount < 1) return 1;
  return (levelCount + perPage - 1) / perPage;
}

// The page holding a level (0-based), a level out of range taken to the
// nearest end.
constexpr int pageOfLevel(int level, int levelCount, int perPage) {
  if (perPage < 1 || levelCount < 1) return 0;
  return std::clamp(level, 0, levelCount - 1) / perPage;
}

// One arrow press: one page on, stopping at the ends.
constexpr int step(int page, int delta, int pages) {
  return std::clamp(page + delta, 0, std::max(0, pages - 1));
}

// Where the scroll view stands on a page.
inline float positionOf(int page, int pages) {
  return pages < 2 ? 0.f : float(std::clamp(page, 0, pages - 1)) / float(pages - 1);
}

// The page a position stands on, or -1 between two pages (a drag or a
// glide on its way).
inline int pageAt(float position, int pages) {
  if (pages < 2) return 0;
  const float scaled = std::clamp(position, 0.f, 1.f) * float(pages - 1);
  const float nearest = std::round(scaled);
  return std::abs(scaled - nearest) < 1e-3f ? int(nearest) : -1;
}

}  // namespace levelpages
