// The GL loader: which contexts it takes, and a driver that lacks an entry
// point refused at start with the names, leaving the loaded ones in place.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "RenderTestKit.h"
#include "platform/render/Gl.h"

namespace {

using engine::GlProfile;

TEST(GlLoader, ReadsTheKindAndVersionOfEveryDriversVersionString) {
  struct Case {
    const char* text;
    bool ok;
    GlProfile profile;
    int major, minor;
  } cases[] = {
      {"4.5 (Core Profile) Mesa 22.3.6", true, GlProfile::Core33, 4, 5},
      {"3.3.0 NVIDIA 525.147.05", true, GlProfile::Core33, 3, 3},
      {"OpenGL ES 3.2 Mesa 22.3.6", true, GlProfile::Es30, 3, 2},
      {"OpenGL ES 3.0 (WebGL 2.0 (OpenGL ES 3.0 Chromium))", true, GlProfile::Es30, 3, 0},
      {"OpenGL ES-CM 1.1", false, GlProfile::Es30, 0, 0},
      {"", false, GlProfile::Core33, 0, 0},
      {"Mesa 3", false, GlProfile::Core33, 0, 0},
      {"10.", false, GlProfile::Core33, 10, 0},
  };
  for (const Case& c : cases) {
    const engine::gl::Version v = engine::gl::parseVersion(c.text);
    EXPECT_EQ(v.ok, c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(v.profile, c.profile) << c.text;
    EXPECT_EQ(v.major, c.major) << c.text;
    EXPECT_EQ(v.minor, c.minor) << c.text;
  }
  EXPECT_FALSE(engine::gl::parseVersion(nullptr).ok);
}

// A driver without fences and blits, or one too old, through a lookup that
// hides them from SDL's.
const char* s_version = nullptr;
const GLubyte* fakeVersion(GLenum) { return reinterpret_cast<const GLubyte*>(s_version); }
void* withoutFencesOrBlits(const char* name) {
  if (std::strcmp(name, "glFenceSync") == 0 || std::strcmp(name, "glBlitFramebuffer") == 0) return nullptr;
  return SDL_GL_GetProcAddress(name);
}
void* tooOld(const char* name) {
  if (std::strcmp(name, "glGetString") == 0) return reinterpret_cast<void*>(&fakeVersion);
  return SDL_GL_GetProcAddress(name);
}

TEST(GlLoader, RefusesADriverThatLacksAnEntryPointOrTheVersionNamingWhat) {
  REQUIRE_GL();
  const GlProfile before = engine::gl::profile();
  const auto realFence = glFenceSync;

  EXPECT_EQ(engine::gl::load(&withoutFencesOrBlits),
            "the OpenGL driver lacks glBlitFramebuffer, glFenceSync");
  s_version = "2.1 Mesa 22.3.6";
  EXPECT_EQ(engine::gl::load(&tooOld),
            "OpenGL 3.3 core or OpenGL ES 3.0 is needed; the driver offers '2.1 Mesa 22.3.6'");
  s_version = "OpenGL ES 2.0 Mesa 22.3.6";
  EXPECT_NE(engine::gl::load(&tooOld), "");

  // Nothing of a refused driver was kept: the game draws on as before.
  EXPECT_EQ(glFenceSync, realFence);
  EXPECT_EQ(engine::gl::profile(), before);
  EXPECT_NE(glGetString(GL_VERSION), nullptr);

  EXPECT_EQ(engine::gl::load(), "");
  EXPECT_EQ(engine::gl::profile(), rendertest::profile());
  EXPECT_STREQ(engine::gl::shaderVersionLine(),
               rendertest::profile() == GlProfile::Es30 ? "#version 300 es\n" : "#version 330 core\n");
}

TEST(GlLoader, ReportsPendingErrorsOnceByName) {
  REQUIRE_GL();
  EXPECT_EQ(engine::gl::reportErrors("before the test"), 0);
  glEnable(0x1234);          // no such capability
  glViewport(0, 0, -1, -1);  // no such size
  const int reported = engine::gl::reportErrors("in the test");
  EXPECT_GE(reported, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(engine::gl::errorName(GL_INVALID_ENUM), "GL_INVALID_ENUM (0x0500)");
  EXPECT_EQ(engine::gl::errorName(0x9999), "an unknown error (0x9999)");
}

}  // namespace
