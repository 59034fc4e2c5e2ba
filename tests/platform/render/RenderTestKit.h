#pragma once
// Shared helpers for renderer tests: one hidden offscreen GL context for the
// whole test run (made on first use: GL 3.3 core, or ES 3.0 when the test
// program runs with --gles), image comparisons, and the fixture asset folder.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/render/Gl.h"
#include "platform/render/ImageFile.h"
#include "platform/render/RenderAssets.h"

namespace rendertest {

// The GL the test contexts ask for; TestMain sets ES 3.0 for --gles.
inline engine::GlProfile& profile() {
  static engine::GlProfile p = engine::gl::targetProfile();
  return p;
}

inline std::string fixtureDir() { return std::string(BUSGAME_TEST_DIR) + "/fixtures/render"; }

// Renderer assets come from the fixture folder, then the game's, for the life of one test.
class FixtureAssets {
 public:
  FixtureAssets() {
    engine::RenderAssets::setRoots({fixtureDir(), std::string(BUSGAME_SOURCE_DIR) + "/assets"});
  }
  ~FixtureAssets() { engine::RenderAssets::setRoot(std::string(BUSGAME_SOURCE_DIR) + "/assets"); }
};

// A hidden kWidth x kHeight window with a GL context, or a reason why there
// is none. (The offscreen video driver cannot resize a window's surface, so
// the size is fixed.)
class GlContext {
 public:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;
  static GlContext& get() {
    static GlContext context(true);
    return context;
  }
  // A second window whose screen has no depth buffer, as the game makes
  // for a preset below render scale 1. Make get() current again after use.
  static GlContext& withoutDepth() {
    static GlContext context(false);
    return context;
  }
  bool ready() const { return m_context != nullptr; }
  const std::string& why() const { return m_why; }
  void makeCurrent() { SDL_GL_MakeCurrent(m_window, m_context); }

 private:
  explicit GlContext(bool depth) {
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      m_why = std::string("no video driver: ") + SDL_GetError();
      return;
    }
    engine::gl::askForContext(profile(), depth);
    m_window = SDL_CreateWindow("render tests", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (m_window == nullptr) {
      m_why = std::string("no window: ") + SDL_GetError();
      return;
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (m_context == nullptr) {
      m_why = std::string("no ") + engine::gl::profileName(profile()) + " context: " + SDL_GetError();
      return;
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    m_why = engine::gl::load();
    // A context made but refused is a fault to see, not a machine to skip on.
    if (!m_why.empty()) {
      ADD_FAILURE() << m_why;
      SDL_GL_DeleteContext(m_context);
      m_context = nullptr;
    }
  }
  SDL_Window* m_window = nullptr;
  SDL_GLContext m_context = nullptr;
  std::string m_why;
};

// Fails the test when GL holds an error at the end of its body: a call or
// a value the context refuses (ES 3.0 refuses some that desktop GL takes).
class GlErrorCheck {
 public:
  GlErrorCheck() = default;
  GlErrorCheck(const GlErrorCheck&) = delete;
  GlErrorCheck& operator=(const GlErrorCheck&) = delete;
  ~GlErrorCheck() {
    if (SDL_GL_GetCurrentContext() == nullptr) return;
    std::string errors;
    int count = 0;
    for (GLenum e = glGetError(); e != GL_NO_ERROR && count < 8; e = glGetError(), ++count)
      errors += " " + engine::gl::errorName(e);
    if (!errors.empty()) ADD_FAILURE() << "OpenGL error at the end of the test:" << errors;
  }
};

// Skips the test when no GL context can be made; fails it when GL reports
// an error by the end of the test's body.
#define REQUIRE_GL()                                                                                \
  do {                                                                                              \
    auto& gl_ = ::rendertest::GlContext::get();                                                     \
    if (!gl_.ready()) GTEST_SKIP() << "renderer test needs an offscreen GL context: " << gl_.why(); \
    gl_.makeCurrent();                                                                              \
  } while (false);                                                                                  \
  const ::rendertest::GlErrorCheck gl_error_check_

inline const std::uint8_t* pixel(const engine::PixelImage& image, int x, int y) {
  return &image.rgba[static_cast<std::size_t>((y * image.width + x) * 4)];
}

// Mean absolute difference per channel, 0..255.
inline double difference(const engine::PixelImage& a, const engine::PixelImage& b) {
  if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 255.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  return sum / double(a.rgba.size());
}

inline double brightness(const engine::PixelImage& image) {
  double sum = 0.0;
  for (std::size_t i = 0; i < image.rgba.size(); i += 4)
    sum += image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2];
  return image.rgba.empty() ? 0.0 : sum / (3.0 * double(image.rgba.size() / 4));
}

// Distinct colours, coarsely: a blank image has one.
inline std::size_t colourCount(const engine::PixelImage& image) {
  std::vector<bool> seen(4096, false);
  std::size_t count = 0;
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    std::size_t key = (image.rgba[i] >> 4) << 8 | (image.rgba[i + 1] >> 4) << 4 | (image.rgba[i + 2] >> 4);
    if (!seen[key]) {
      seen[key] = true;
      ++count;
    }
  }
  return count;
}

}  // namespace rendertest
