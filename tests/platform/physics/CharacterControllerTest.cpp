// The capsule mover: it slides along walls, stands on the ground, climbs a
// kerb but not a wall, and is a body the bus crashes into.

#include "PhysicsTestKit.h"
#include "platform/physics/CharacterController.h"

using engine::CharacterController;
using physicstest::PhysicsTest;

namespace {

// Ground: a triangle mesh at y = 0. Wall: the plane x = 3. Kerb: 0.2 m high
// from z = 3 on. Block: 1 m high from z = -3 down.
constexpr const char* kYard = R"([
  {"name": "Ground", "scale": [5, 1, 5], "components": [{"type": "MeshCollider", "shape": "plane"}]},
  {"name": "Wall", "position": [3.5, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 40]}]},
  {"name": "Kerb", "position": [0, 0.1, 8], "components": [{"type": "BoxCollider", "size": [4, 0.2, 10]}]},
  {"name": "Block", "position": [0, 0.5, -8], "components": [{"type": "BoxCollider", "size": [4, 1, 10]}]},
  {"name": "Car", "position": [0, 0.1, 0], "components": [
    {"type": "CharacterController", "radius": 0.5, "height": 2, "center": [0, 1, 0], "skinWidth": 0.05},
    {"type": "TestPhysicsProbe"}]}
])";

class MoverTest : public PhysicsTest {
 protected:
  void SetUp() override {
    load(kYard);
    car = object("Car").getComponentPtr<CharacterController>();
  }
  // Frames of the traffic's motion: toward a direction, with a small
  // downward bias every frame.
  int drive(const glm::vec3& perFrame, int frames) {
    int flags = 0;
    for (int i = 0; i < frames; ++i) {
      flags |= car->move(perFrame + glm::vec3(0.f, -0.02f, 0.f));
      step();
    }
    return flags;
  }
  CharacterController* car = nullptr;
};

TEST_F(MoverTest, SettlesOnTheGroundAndStaysThere) {
  drive({0.f, 0.f, 0.f}, 10);
  EXPECT_TRUE(car->isGrounded());
  EXPECT_NEAR(object("Car").position().y, 0.05f, 0.01f);  // skin above the ground
  drive({0.f, 0.f, 0.05f}, 20);                           // one metre forward
  EXPECT_TRUE(car->isGrounded());
  EXPECT_NEAR(object("Car").position().y, 0.05f, 0.01f);
  EXPECT_NEAR(object("Car").position().z, 1.f, 0.01f);
}

TEST_F(MoverTest, SlidesAlongAWallItRunsInto) {
  const int flags = drive({0.1f, 0.f, 0.1f}, 40);  // diagonally into the wall at x = 3
  EXPECT_NE(flags & CharacterController::kSides, 0);
  const glm::vec3 p = object("Car").position();
  EXPECT_LE(p.x, 2.5f);  // the wall face less the radius
  EXPECT_GT(p.x, 2.3f);
  EXPECT_GT(p.z, 3.5f);  // kept going along the wall
  EXPECT_TRUE(car->isGrounded());
}

TEST_F(MoverTest, ClimbsAKerbButNotAWall) {
  drive({0.f, 0.f, 0.1f}, 40);  // over the kerb from z = 3
  EXPECT_GT(object("Car").position().z, 3.5f);
  EXPECT_NEAR(object("Car").position().y, 0.25f, 0.02f);
  EXPECT_TRUE(car->isGrounded());

  object("Car").setPosition({0.f, 0.05f, 0.f});  // a teleport by code
  drive({0.f, 0.f, -0.1f}, 40);                  // into the 1 m block from z = -3
  EXPECT_NEAR(object("Car").position().z, -2.5f, 0.06f);
  EXPECT_NEAR(object("Car").position().y, 0.05f, 0.02f);
}

TEST_F(MoverTest, ABodyFallingOnTheMoverCollidesWithItsObject) {
  load(std::string(R"([
    {"name": "Bus", "position": [0, 4, 0], "components": [{"type": "Rigidbody", "mass": 1000},
      {"type": "BoxCollider", "size": [2, 1, 2]}, {"type": "TestPhysicsProbe"}]},
    {"name": "Car", "components": [{"type": "CharacterController", "center": [0, 1, 0]}, {"type": "TestPhysicsProbe"}]}
  ])"));
  world.simulate(1.5f);
  ASSERT_EQ(probe("Bus").collisions.size(), 1u);
  EXPECT_EQ(probe("Bus").collisions.front().gameObject.get(), &object("Car"));
  EXPECT_EQ(probe("Car").collisions.size(), 1u);
  EXPECT_NEAR(object("Bus").position().y, 2.5f, 0.05f);  // resting on the capsule's top
}

}  // namespace
