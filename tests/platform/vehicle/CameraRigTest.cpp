// The camera rig "CarCam": the chase view, the dashboard view, and orbiting
// by dragging.

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Fields.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/OrbitCamera.h"

namespace {

using engine::Object;
using vehicle::FollowCamera;
using vehicle::OrbitCamera;

// Loads a bus carrying a camera rig with a chase behaviour and an orbit behaviour, moves the bus
// or the pointer, steps the world and checks where the camera ended up. SetUp builds the scene and
// keeps raw pointers into it, so they are usable only while the world holds those objects. A
// change to the bus, the view or the pointer shows in the camera after the next step, so each
// check of a new pose follows one. The orbit behaviour starts disabled, and its test swaps the two
// by hand.
class CameraRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.loadSceneFromText(R"({"objects": [{"name": "Bus", "children": [
      {"name": "CarCam", "components": [
        {"type": "FollowCamera", "distance": 12, "height": 4, "dashboardOffset": [-0.5, 2.2, 5]},
        {"type": "OrbitCamera", "enabled": false, "distance": 15}],
       "children": [{"name": "Camera", "tag": "PlayerCam"}]}]}]})",
                            "rig.json");
    bus = world.find("Bus").get();
    rig = world.find("CarCam").get();
    cam = world.findWithTag("PlayerCam").get();
    follow = rig->getComponentPtr<FollowCamera>();
    orbit = rig->getComponentPtr<OrbitCamera>();
  }
  static void expectNear(const glm::vec3& a, const glm::vec3& b, float tolerance) {
    EXPECT_LT(glm::length(a - b), tolerance)
        << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
  }
  engine::World world;
  Object* bus = nullptr;
  Object* rig = nullptr;
  Object* cam = nullptr;
  FollowCamera* follow = nullptr;
  OrbitCamera* orbit = nullptr;
};

TEST_F(CameraRigTest, ChaseViewSitsBehindAndCatchesUpAfterTheRigIsDetached) {
  world.step(1.f / 60.f);
  // The bus stands at the origin facing +Z, so distance 12 puts the camera at z = -12 and height 4
  // at y = 4. The tight tolerance holds because the first step places the camera without easing.
  expectNear(cam->position(), {0.f, 4.f, -12.f}, 1e-3f);
  EXPECT_GT(cam->forward().z, 0.9f);  // looking at the bus, ahead

  // The game frees the rig from the bus; it keeps following its target.
  rig->setParent(nullptr, true);
  // Turned by 90 degrees the bus faces +X, so the spot behind it is x = 20 - 12 = 8, with z
  // staying at 30.
  bus->setPositionAndRotation({20.f, 0.f, 30.f}, engine::eulerDegrees({0.f, 90.f, 0.f}));
  world.step(1.f / 60.f);
  EXPECT_GT(glm::length(cam->position() - glm::vec3(8.f, 4.f, 30.f)), 5.f);  // eases, does not jump
  world.simulate(5.f);
  expectNear(cam->position(), {8.f, 4.f, 30.f}, 0.05f);  // now behind a bus facing +X
  EXPECT_GT(cam->forward().x, 0.9f);
}

TEST_F(CameraRigTest, NextViewGoesToTheDashboardAndBack) {
  world.step(1.f / 60.f);
  bus->setPositionAndRotation({5.f, 0.f, 0.f}, engine::eulerDegrees({0.f, -90.f, 0.f}));
  follow->nextView();
  world.step(1.f / 60.f);
  EXPECT_EQ(follow->view(), FollowCamera::View::Dashboard);
  // The offset is in the bus's own space, so it turns with the bus. One step must be enough: a
  // change of view snaps, with no easing from the old place.
  expectNear(cam->position(), bus->transformPoint({-0.5f, 2.2f, 5.f}), 1e-3f);
  expectNear(cam->forward(), bus->forward(), 1e-3f);

  follow->nextView();
  world.step(1.f / 60.f);
  EXPECT_EQ(follow->view(), FollowCamera::View::Normal);
  // The bus is at x = 5 facing -X, so 12 behind it is x = 17, again reached in a single step.
  expectNear(cam->position(), bus->position() - bus->forward() * 12.f + glm::vec3(0.f, 4.f, 0.f), 1e-3f);
}

TEST_F(CameraRigTest, OrbitFollowsADragAndKeepsItsDistance) {
  world.step(1.f / 60.f);
  follow->setEnabled(false);
  orbit->setEnabled(true);
  world.step(1.f / 60.f);
  float yaw0 = orbit->yaw;
  EXPECT_NEAR(yaw0, 0.f, 0.5f);  // taken from where the chase view left the camera
  // The orbit distance of 15 is measured from this raised point, not from the bus's origin. The
  // bus has not moved, so x and z are 0.
  const glm::vec3 pivot(0.f, orbit->lookHeight, 0.f);
  EXPECT_NEAR(glm::length(cam->position() - pivot), 15.f, 1e-3f);

  // The press gets a step of its own, so the drag has a starting point before the pointer moves.
  world.input().pointerDown(0, {100.f, 100.f});
  world.step(1.f / 60.f);
  world.input().pointerMove(0, {200.f, 100.f});
  world.step(1.f / 60.f);
  EXPECT_NEAR(orbit->yaw, yaw0 + 100.f * orbit->sensitivity, 1e-3f);
  EXPECT_NEAR(glm::length(cam->position() - pivot), 15.f, 1e-3f);

  // Released: further moves do nothing.
  world.input().pointerUp(0, {200.f, 100.f});
  world.step(1.f / 60.f);
  // Another 200 across: if the drag still counted, the yaw would have changed by 300 times the
  // sensitivity instead of 100.
  world.input().pointerMove(0, {400.f, 100.f});
  world.step(1.f / 60.f);
  EXPECT_NEAR(orbit->yaw, yaw0 + 100.f * orbit->sensitivity, 1e-3f);
}

}  // namespace
