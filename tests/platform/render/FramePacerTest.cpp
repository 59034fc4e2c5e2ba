// The main thread never gets more than kMaxFramesAhead frames ahead of the
// driver; polling (the browser) it never waits with a timeout.

#include <gtest/gtest.h>

#include <algorithm>

#include "RenderTestKit.h"
#include "platform/engine/World.h"
#include "platform/render/FramePacer.h"
#include "platform/render/Gl.h"
#include "platform/render/RenderSystem.h"

namespace {

TEST(FramePacer, KeepsAtMostTwoFramesInFlightWithAFencePerFrame) {
  REQUIRE_GL();
  rendertest::FixtureAssets assets;
  engine::World world;
  auto& renderer = world.addSystem(std::make_unique<engine::RenderSystem>());
  world.loadSceneFromText(R"({"name": "Empty", "objects": [
      {"name": "Cam", "components": [{"type": "Camera"}]}]})",
                          "empty.json");
  engine::FramePacer pacer;
  // Forty submissions run far past the limit, so a pacer that never let finished frames go would
  // fail inside the loop, at the frame where it went over.
  for (int i = 0; i < 40; ++i) {
    world.step(1.f / 60.f);
    pacer.frameSubmitted();
    ASSERT_LE(pacer.framesInFlight(), engine::FramePacer::kMaxFramesAhead);
  }
  EXPECT_EQ(pacer.fencesMade(), 40u);
  EXPECT_LE(pacer.mostFramesInFlight(), engine::FramePacer::kMaxFramesAhead);
  // The lower bound matters too: a pacer that counted nothing would report zero and still pass
  // each upper-bound check.
  EXPECT_GE(pacer.mostFramesInFlight(), 1);
  pacer.drain();
  EXPECT_EQ(pacer.framesInFlight(), 0);
  (void)renderer;
}

// A driver that stays behind for the next `s_behindFor` asks of a fence,
// in place of the loaded glClientWaitSync; it keeps the longest timeout asked.
int s_behindFor = 0;
GLuint64 s_longest = 0;
PFNGLCLIENTWAITSYNCPROC s_real = nullptr;
GLenum slowDriver(GLsync sync, GLbitfield flags, GLuint64 timeout) {
  s_longest = std::max(s_longest, timeout);
  if (s_behindFor > 0) {
    --s_behindFor;
    return GL_TIMEOUT_EXPIRED;
  }
  return s_real(sync, flags, timeout);
}

struct SlowDriver {
  SlowDriver() {
    s_real = glClientWaitSync;
    s_longest = 0;
    engine::gl::entry::glClientWaitSync = &slowDriver;
  }
  ~SlowDriver() { engine::gl::entry::glClientWaitSync = s_real; }
};

TEST(FramePacer, BehindTheDriverTheDesktopWaitsAndTheBrowserOnlyAsks) {
  REQUIRE_GL();
  SlowDriver driver;
  {
    // Polling: a driver that never catches up costs no wait, and the queue stays short.
    engine::FramePacer pacer(engine::FramePacer::Wait::Poll);
    s_behindFor = 1'000'000;
    for (int i = 0; i < 40; ++i) {
      glClear(GL_COLOR_BUFFER_BIT);
      pacer.frameSubmitted();
      ASSERT_LE(pacer.framesInFlight(), engine::FramePacer::kMaxFramesAhead);
    }
    EXPECT_EQ(pacer.fencesMade(), 40u);
    EXPECT_EQ(pacer.framesBehind(), 40u - engine::FramePacer::kMaxFramesAhead);
    EXPECT_EQ(pacer.waits(), 0u);
    pacer.drain();  // returns at once
    EXPECT_EQ(pacer.framesInFlight(), 0);
    EXPECT_EQ(s_longest, 0u);
  }
  {
    // Blocking: the same driver, behind for a few asks, is waited for.
    engine::FramePacer pacer(engine::FramePacer::Wait::Block);
    s_behindFor = 0;
    pacer.frameSubmitted();
    s_behindFor = 3;
    pacer.frameSubmitted();
    EXPECT_EQ(pacer.waits(), 1u);
    EXPECT_EQ(pacer.framesBehind(), 0u);
    EXPECT_GT(s_longest, 0u);
    pacer.drain();
    EXPECT_EQ(pacer.framesInFlight(), 0);
  }
}

}  // namespace
