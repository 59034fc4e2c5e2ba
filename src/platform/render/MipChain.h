#pragma once
// Mipmaps made on the CPU: each level a 2 x 2 box filter of the one above,
// down to 1 x 1 (an odd edge folds its last row or column in). Uploading the
// chain ourselves keeps texture uploads off the driver's mipmap path, which
// on a software rasteriser compiles a blit shader at every start.

#include <cstdint>
#include <vector>

namespace engine {

// The level below an RGBA8 image of width x height (rows bottom first, as
// Texture keeps them); its size is max(1, width / 2) x max(1, height / 2).
std::vector<std::uint8_t> halveRgba8(const std::uint8_t* rgba, int width, int height);

// The levels below an image, level 1 first, at most maxLevel of them (made
// ahead of an upload, off the main thread say).
std::vector<std::vector<std::uint8_t>> mipLevelsRgba8(const std::uint8_t* rgba, int width, int height,
                                                      int maxLevel = 1000);

// --- GL, context required ---
// Uploads level 0 and the levels below it, at most maxLevel of them, to the
// texture bound to GL_TEXTURE_2D, and sets its base and max level to match.
void uploadRgba8WithMipmaps(int width, int height, const std::uint8_t* rgba, int maxLevel = 1000);
// The same with the levels below already made (mipLevelsRgba8).
void uploadRgba8WithMipmaps(int width, int height, const std::uint8_t* rgba,
                            const std::vector<std::vector<std::uint8_t>>& below);

}  // namespace engine
