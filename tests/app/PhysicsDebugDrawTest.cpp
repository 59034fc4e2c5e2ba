// The physics debug lines reach the renderer only while debug drawing is on,
// and only for the frame they belong to: switched off, or after a load, none
// stays drawn.

#include <gtest/gtest.h>

#include <memory>

#include "app/PhysicsDebugDraw.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTestKit.h"

namespace {

// Sits between the hand-over and the renderer and notes what it is given.
class LineSpy : public engine::System {
 public:
  std::size_t lines = 0;
  void render(engine::World& world) override {
    lines = world.system<engine::RenderSystem>()->debugLines().size();
  }
};

const char* kScene = R"({"objects": [
  {"name": "Cam", "position": [0, 4, -6], "rotation": [25, 0, 0], "components": [{"type": "Camera"}]},
  {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]}]})";

TEST(PhysicsDebugDrawTest, LinesShowOnlyWhileDebugDrawingIsOnAndNeverOutliveTheirFrame) {
  REQUIRE_GL();
  rendertest::FixtureAssets assets;
  engine::World world;
  auto& physics = world.addSystem(std::make_unique<engine::PhysicsSystem>());
  world.addSystem(std::make_unique<app::PhysicsDebugDraw>());
  auto& spy = world.addSystem(std::make_unique<LineSpy>());
  auto& renderer = world.addSystem(std::make_unique<engine::RenderSystem>());
  world.loadSceneFromText(kScene, "debug.json");

  world.step(1.f / 60.f);  // the crate joins the physics world
  physics.debugDraw = true;
  world.step(1.f / 60.f);
  EXPECT_GT(spy.lines, 0u) << "the crate's outline";
  std::size_t outline = spy.lines;
  world.step(1.f / 60.f);
  EXPECT_EQ(spy.lines, outline) << "one frame's lines, not two frames' worth";

  // Lines a renderer did not get to draw (a frame it skipped) are dropped too.
  renderer.debugLines().push_back({glm::vec3(0.f), glm::vec3(1.f), glm::vec4(0.f, 1.f, 0.f, 1.f)});
  physics.debugDraw = false;
  world.step(1.f / 60.f);
  EXPECT_EQ(spy.lines, 0u);

  physics.debugDraw = true;
  world.step(1.f / 60.f);
  physics.debugDraw = false;
  world.loadSceneFromText(kScene, "debug.json");
  world.step(1.f / 60.f);
  EXPECT_EQ(spy.lines, 0u);
  EXPECT_TRUE(renderer.debugLines().empty());
}

}  // namespace
