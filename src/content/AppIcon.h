#pragma once
// The game's own icon: the yellow bus on a navy tile with a parking bay's
// lines, painted from shapes at any size. The window shows it, and the build
// writes it as the PNG icons the desktop entry names.

#include <cstdint>
#include <vector>

namespace content {

// size x size straight-alpha RGBA8, row 0 at the top.
std::vector<std::uint8_t> paintAppIcon(int size);

}  // namespace content
