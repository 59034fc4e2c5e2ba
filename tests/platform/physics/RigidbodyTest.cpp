// Rigid bodies driven by real physics: the kinematic freeze, teleports by
// game code (a respawn), and the interpolated pose for drawing.

#include "PhysicsTestKit.h"
#include "platform/physics/Rigidbody.h"

using engine::Rigidbody;
using physicstest::PhysicsTest;

namespace {

constexpr const char* kFallingBall = R"([
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [50, 1, 50]}]},
  {"name": "Ball", "position": [0, 20, 0], "components": [{"type": "Rigidbody", "mass": 2}, {"type": "SphereCollider"}]}
])";

TEST_F(PhysicsTest, KinematicFreezesTheBodyAndReleasingLetsItFallAgain) {
  load(kFallingBall);
  Rigidbody& ball = *object("Ball").getComponentPtr<Rigidbody>();
  step(10);
  const float y = object("Ball").position().y;
  EXPECT_LT(y, 20.f);
  EXPECT_LT(ball.velocity().y, -1.f);

  ball.setKinematic(true);
  EXPECT_EQ(ball.velocity(), glm::vec3(0.f));
  step(25);
  EXPECT_EQ(object("Ball").position().y, y);
  EXPECT_EQ(ball.velocity(), glm::vec3(0.f));

  ball.setKinematic(false);
  step(10);
  EXPECT_LT(object("Ball").position().y, y - 0.15f);  // about g t^2 / 2 in 0.2 s
  EXPECT_LT(ball.velocity().y, -1.f);
}

TEST_F(PhysicsTest, SettingTheTransformTeleportsTheBody) {
  load(kFallingBall);
  Rigidbody& ball = *object("Ball").getComponentPtr<Rigidbody>();
  step(10);
  // A respawn: freeze, put back, release.
  ball.setKinematic(true);
  object("Ball").setPosition({5.f, 10.f, 0.f});
  object("Ball").setRotation(glm::angleAxis(1.f, glm::vec3(0, 1, 0)));
  step();
  EXPECT_EQ(object("Ball").position(), glm::vec3(5.f, 10.f, 0.f));
  ball.setKinematic(false);
  step();
  EXPECT_NEAR(object("Ball").position().x, 5.f, 1e-4f);
  EXPECT_NEAR(object("Ball").position().y, 10.f, 0.02f);
  // A moving body moved by code carries on from where it was put.
  step(5);
  object("Ball").setPosition({-5.f, 15.f, 0.f});
  step();
  EXPECT_NEAR(object("Ball").position().x, -5.f, 1e-4f);
  EXPECT_NEAR(object("Ball").position().y, 15.f, 0.1f);
  EXPECT_LT(object("Ball").position().y, 15.f);
}

TEST_F(PhysicsTest, InterpolatedPoseLiesBetweenTheLastTwoSteps) {
  load(kFallingBall);
  Rigidbody& ball = *object("Ball").getComponentPtr<Rigidbody>();
  step(5);
  const glm::vec3 before = object("Ball").position();
  step();
  const glm::vec3 after = object("Ball").position();
  // No time left over: the drawn pose is the step before (drawing runs one
  // step behind, so it never has to guess ahead).
  EXPECT_NEAR(ball.interpolatedPosition().y, before.y, 1e-5f);
  world.step(kStep / 2.f);  // half a step: no physics, alpha 0.5
  EXPECT_EQ(object("Ball").position(), after);
  EXPECT_NEAR(ball.interpolatedPosition().y, (before.y + after.y) / 2.f, 1e-4f);
  const glm::mat4 drawn = physics.renderMatrix(object("Ball"));
  EXPECT_NEAR(drawn[3].y, (before.y + after.y) / 2.f, 1e-4f);
}

}  // namespace
