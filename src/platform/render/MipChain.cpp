#include "platform/render/MipChain.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace engine {

std::vector<std::uint8_t> halveRgba8(const std::uint8_t* rgba, int width, int height) {
  const int w = std::max(1, width / 2), h = std::max(1, height / 2);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  if (width % 2 == 0 && height % 2 == 0) {  // the usual case: every texel is a 2 x 2 block
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::uint8_t* q = out.data();
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* a = rgba + static_cast<std::size_t>(2 * y) * row;
      const std::uint8_t* b = a + row;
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

void uploadRgba8WithMipmaps(int width, int height, const std::uint8_t* rgba, int maxLevel) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  std::vector<std::uint8_t> level;
  const std::uint8_t* above = rgba;
  int w = width, h = height, made = 0;
  while ((w > 1 || h > 1) && made < maxLevel) {
    std::vector<std::uint8_t> next = halveRgba8(above, w, h);
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
    ++made;
    glTexImage2D(GL_TEXTURE_2D, made, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
    level = std::move(next);
    above = level.data();
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, made);
}

}  // namespace engine
