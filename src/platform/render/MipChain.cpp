/*
 * Makes the smaller levels of an RGBA8 image by averaging and uploads them with it to the bound GL
 * texture. mipLevelsRgba8 feeds each halveRgba8 result into the next call, and
 * uploadRgba8WithMipmaps sends such a chain, making it first if none is given. Building and
 * uploading step through sizes with the same halve helper, so their levels agree.
 */
#include "platform/render/MipChain.h"

#include <algorithm>

#include "platform/render/Gl.h"

namespace engine {

// Rows are read as tightly packed, four bytes per texel. Even sizes take a short path over two
// source rows at once; other sizes average a block whose extent is worked out per texel.
std::vector<std::uint8_t> halveRgba8(const std::uint8_t* rgba, int width, int height) {
  const int w = std::max(1, width / 2), h = std::max(1, height / 2);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  if (width % 2 == 0 && height % 2 == 0) {  // the usual case: every texel is a 2 x 2 block
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::uint8_t* q = out.data();
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* a = rgba + static_cast<std::size_t>(2 * y) * row;
      const std::uint8_t* b = a + row;
      // Adding 2 before dividing by 4 rounds to nearest: 10, 10, 11 and 11 sum to 42, and 44 / 4
      // gives 11 where plain division would give 10.
      for (int x = 0; x < w; ++x, a += 8, b += 8, q += 4)
        for (int c = 0; c < 4; ++c)
          q[c] = static_cast<std::uint8_t>((unsigned(a[c]) + a[c + 4] + b[c] + b[c + 4] + 2) / 4);
    }
    return out;
  }
  for (int y = 0; y < h; ++y) {
    // Source rows and columns this texel covers: two, three at an odd far edge, one on a 1-wide side.
    const int y0 = std::min(2 * y, height - 1);
    const int y1 = (y == h - 1) ? height - 1 : std::min(2 * y + 1, height - 1);
    for (int x = 0; x < w; ++x) {
      const int x0 = std::min(2 * x, width - 1);
      // The last texel reaches to the far edge: a width of 5 halves to 2, where x = 0 covers
      // columns 0..1 and x = 1 covers 2..4.
      const int x1 = (x == w - 1) ? width - 1 : std::min(2 * x + 1, width - 1);
      unsigned sum[4] = {0, 0, 0, 0};
      unsigned count = 0;
      for (int sy = y0; sy <= y1; ++sy)
        for (int sx = x0; sx <= x1; ++sx) {
          const std::uint8_t* p = rgba + (static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) +
                                          static_cast<std::size_t>(sx)) *
                                             4;
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
          ++count;
        }
      std::uint8_t* q =
          out.data() +
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
      for (int c = 0; c < 4; ++c) q[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return out;
}

namespace {
// Each level of a chain is half the one above, down to 1 x 1.
bool halvable(int w, int h) { return w > 1 || h > 1; }
// Clamping at 1 lets the longer side go on shrinking alone: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
void halve(int& w, int& h) {
  w = std::max(1, w / 2);
  h = std::max(1, h / 2);
}
}  // namespace

std::vector<std::vector<std::uint8_t>> mipLevelsRgba8(const std::uint8_t* rgba, int width, int height,
                                                      int maxLevel) {
  std::vector<std::vector<std::uint8_t>> levels;
  const std::uint8_t* above = rgba;
  // An 8 x 8 image with maxLevel 2 gives 4 x 4 and 2 x 2; a 1 x 1 image gives no levels.
  for (int w = width, h = height; halvable(w, h) && static_cast<int>(levels.size()) < maxLevel;) {
    levels.push_back(halveRgba8(above, w, h));
    above = levels.back().data();
    halve(w, h);
  }
  return levels;
}

void uploadRgba8WithMipmaps(int width, int height, const std::uint8_t* rgba, int maxLevel) {
  uploadRgba8WithMipmaps(width, height, rgba, mipLevelsRgba8(rgba, width, height, maxLevel));
}

void uploadRgba8WithMipmaps(int width, int height, const std::uint8_t* rgba,
                            const std::vector<std::vector<std::uint8_t>>& below) {
  // RGBA8 rows are a multiple of 4 bytes, so this alignment adds no padding, whatever value an
  // earlier upload left.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  int w = width, h = height, made = 0;
  for (const auto& level : below) {
    if (!halvable(w, h)) break;
    halve(w, h);
    // glTexImage2D reads w * h * 4 bytes from the level, so a level of another size ends the chain
    // before it is read.
    if (level.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) break;
    ++made;
    glTexImage2D(GL_TEXTURE_2D, made, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // Set to the levels actually sent: with GL's default of 1000, a chain that stops before 1 x 1
  // would leave the texture incomplete for mipmapped filtering.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, made);
}

}  // namespace engine
