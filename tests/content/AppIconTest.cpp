// The game's icon is painted at any size from one drawing: clear corners, an
// opaque tile, and the same colours wherever a point falls at every size.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "content/AppIcon.h"

namespace {

std::array<int, 4> at(const std::vector<std::uint8_t>& icon, int size, float fx, float fy) {
  const std::size_t i =
      (std::size_t(fy * float(size)) * std::size_t(size) + std::size_t(fx * float(size))) * 4;
  return {icon[i], icon[i + 1], icon[i + 2], icon[i + 3]};
}

TEST(AppIconTest, OneDrawingAtEverySize) {
  const auto large = content::paintAppIcon(256);
  for (int size : {16, 48, 64, 256}) {
    SCOPED_TRACE(size);
    const auto icon = content::paintAppIcon(size);
    ASSERT_EQ(icon.size(), std::size_t(size) * std::size_t(size) * 4);
    EXPECT_EQ(at(icon, size, 0.f, 0.f)[3], 0);  // outside the rounded tile
    if (size < 32) continue;                    // a few pixels hold several shapes
    // The tile's navy, the bus's yellow: straight alpha, so opaque colours
    // read the same as at 256 pixels.
    for (auto [fx, fy] : {std::pair{0.5f, 0.2f}, std::pair{0.5f, 0.625f}}) {
      const auto p = at(icon, size, fx, fy), q = at(large, 256, fx, fy);
      EXPECT_EQ(p[3], 255);
      for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(p[c] - q[c]), 40) << fx << "," << fy << " channel " << c;
    }
  }
}

}  // namespace
