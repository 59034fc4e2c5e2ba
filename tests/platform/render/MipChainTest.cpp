// Mipmaps made on the CPU: each level the box-filtered average of the one
// above, odd edges folded in, and a chain that reaches 1 x 1 so the
// texture is complete when sampled minified.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "RenderTestKit.h"
#include "platform/render/Gl.h"
#include "platform/render/MipChain.h"

namespace {

using Pixels = std::vector<std::uint8_t>;

// The first texel of one level of a texture, read through a framebuffer
// (ES 3.0 has no glGetTexImage); all 0 when the level cannot be read.
std::array<std::uint8_t, 4> firstTexel(GLuint texture, int level) {
  std::array<std::uint8_t, 4> texel{};
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  return texel;
}

// One grey value per pixel, as RGBA with the grey in every channel.
Pixels grey(const std::vector<int>& values) {
  Pixels p;
  for (int v : values)
    for (int c = 0; c < 4; ++c) p.push_back(static_cast<std::uint8_t>(v));
  return p;
}

TEST(MipChain, EachTexelIsTheRoundedMeanOfThePixelsItCovers) {
  struct Case {
    const char* what;
    int width, height;
    std::vector<int> in, out;
  } cases[] = {
      {"2 x 2 to one texel, rounded", 2, 2, {0, 1, 1, 1}, {1}},
      {"4 x 2: two blocks side by side", 4, 2, {0, 0, 200, 200, 0, 0, 200, 200}, {0, 200}},
      {"3 x 1: the odd last column folds in", 3, 1, {30, 60, 90}, {60}},
      {"5 x 2: the last texel takes three columns", 5, 2, {10, 10, 0, 0, 90, 10, 10, 0, 0, 90}, {10, 30}},
      {"1 x 4: a one-wide side stays one wide", 1, 4, {0, 100, 50, 50}, {50, 50}},
      {"1 x 1 stays itself", 1, 1, {77}, {77}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::halveRgba8(grey(c.in).data(), c.width, c.height), grey(c.out)) << c.what;
}

TEST(MipChain, TheChainReachesOneTexelHoldingTheImagesAverage) {
  REQUIRE_GL();
  // A 64 x 16 checkerboard of black and white: every level below is mid-grey.
  const int w = 64, h = 16;
  Pixels image;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) image.push_back((x + y) % 2 ? 255 : 0);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  engine::uploadRgba8WithMipmaps(w, h, image.data());
  GLint last = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &last);
  EXPECT_EQ(last, 6);  // 64 -> 32 -> 16 -> 8 -> 4 -> 2 -> 1
  std::array<std::uint8_t, 4> texel = firstTexel(texture, last);
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(texel[c], 128, 1) << "channel " << c;

  // Capped, as the sprite atlas is: only that many levels below the image.
  engine::uploadRgba8WithMipmaps(w, h, image.data(), 2);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &last);
  EXPECT_EQ(last, 2);

  // Levels made ahead (the atlas makes its own off the main thread) give the same chain...
  std::vector<Pixels> below = engine::mipLevelsRgba8(image.data(), w, h);
  ASSERT_EQ(below.size(), 6u);
  EXPECT_EQ(below.back().size(), 4u);  // the last level is one texel
  engine::uploadRgba8WithMipmaps(w, h, image.data(), below);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &last);
  EXPECT_EQ(last, 6);
  EXPECT_NEAR(firstTexel(texture, 6)[0], 128, 1);
  // ...and one of the wrong size ends the chain above it rather than being read past its end.
  below[2].resize(below[2].size() - 4);
  engine::uploadRgba8WithMipmaps(w, h, image.data(), below);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &last);
  EXPECT_EQ(last, 2);
  glDeleteTextures(1, &texture);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
