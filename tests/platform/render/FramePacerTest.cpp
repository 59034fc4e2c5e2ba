// The main thread never gets more than two frames ahead of the driver.

#include <gtest/gtest.h>

#include "RenderTestKit.h"
#include "platform/engine/World.h"
#include "platform/render/FramePacer.h"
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

}  // namespace
