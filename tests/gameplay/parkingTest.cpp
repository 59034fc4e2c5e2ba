// The parking sequence: the gauge fills while all four markers are touched,
// empties when one is left, completes the level when full; checkpoints.

#include "GameplayTestKit.h"
#include "gameplay/CP.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "platform/vehicle/VehicleController.h"
#include "state/Keys.h"

using engine::Prefs;

namespace gameplaytest {
namespace {

// The helpers look everything up in the loaded scene on each call, so loadGamePlay() must have run
// before any of them is used.
class ParkingTest : public GameplayTest {
 protected:
  engine::Object& point() const {
    return *world->find("TotalParkings")->child(static_cast<std::size_t>(openPoint()));
  }
  // Child 0 of a point is its done marker, so the four markers are children 1 to 4 and n is used
  // as the child index unchanged.
  engine::Collider& marker(int n) const {
    return *point().child(static_cast<std::size_t>(n))->getComponentPtr<engine::Collider>();
  }
  // What physics reports on each step while the volume sits on markers.
  void touch(std::initializer_list<int> markers) {
    // Sent once per call, not per frame: a marker counts as touched until onTriggerExit() names
    // it, so a test can touch once and then run many frames.
    for (int m : markers) parkingBehaviour().onTriggerStay(marker(m));
  }
  float fill() const { return parking::instance->PI->fillAmount(); }
};

TEST_F(ParkingTest, FourMarkersFillTheGaugeByOneHundredthPerFrame) {
  // 4 % 3 picks level index 1.
  Prefs::setInt(keys::CurrentLevel, 4 % 3);
  loadGamePlay();
  touch({1, 2, 3});
  frames(10);
  // Ten frames with three markers would show 0.1 if the fourth were not required.
  EXPECT_EQ(fill(), 0.f);
  touch({4});
  frames(50);
  // Fifty frames at a hundredth each give 0.5; the tolerance lets the count be one frame out.
  EXPECT_NEAR(fill(), 0.5f, 0.011f);
  // Leaving one marker empties it; all four again start over.
  parkingBehaviour().onTriggerExit(marker(2));
  // Read before another frame runs, so the exit itself must empty the gauge.
  EXPECT_EQ(fill(), 0.f);
  frames(5);
  EXPECT_EQ(fill(), 0.f);
  // Markers 1, 3 and 4 are still held from before, so touching 2 alone makes four again.
  touch({2});
  // 99 frames reach about 0.99, just short of full; the three after them pass 1.0 with room for
  // rounding.
  frames(99);
  EXPECT_FALSE(parkingBehaviour().completed());
  frames(3);
  EXPECT_TRUE(parkingBehaviour().completed());
  EXPECT_TRUE(point().child(0)->activeSelf());  // the bay's done marker
  EXPECT_TRUE(bus().getComponentPtr<engine::Rigidbody>() != nullptr);
  EXPECT_FALSE(bus().getComponentPtr<vehicle::VehicleController>()->controllable);
  EXPECT_EQ(log.count("GameComple"), 1u);
}

TEST_F(ParkingTest, CompletionShowsThePanelButDoesNotAdvanceTheLevel) {
  Prefs::setInt(keys::CurrentLevel, 2);
  loadGamePlay();
  touch({1, 2, 3, 4});
  frames(110);
  seconds(3.1f);
  EXPECT_TRUE(active("HUD/GameComplete"));
  EXPECT_TRUE(active("HUD/RatePanel"));
  EXPECT_TRUE(log.contains("Prog:: Complete:Level"));
  // The level played stays current while LastLevel reads 3, one above it.
  EXPECT_EQ(Prefs::getInt(keys::CurrentLevel), 2);
  EXPECT_EQ(Prefs::getInt(keys::LastLevel), 3);
}

TEST_F(ParkingTest, LosingTheLevelStopsTheFillForGood) {
  loadGamePlay();
  touch({1, 2, 3, 4});
  frames(30);
  player().onCollisionEnter(collisionWith(find("Cone")));
  // About 0.3 had built up by now, and the collision drops it without waiting for a frame.
  EXPECT_EQ(fill(), 0.f);
  touch({1, 2, 3, 4});
  // More than the 100 frames a fill takes, so a gauge that merely restarted would complete here.
  frames(120);
  EXPECT_EQ(fill(), 0.f);
  EXPECT_FALSE(parkingBehaviour().completed());
}

TEST_F(ParkingTest, NextParkingWalksTheGroupAndCompletesOnTheLastPoint) {
  loadGamePlay();
  touch({1, 2, 3, 4});
  // The reference tests false once its object is destroyed, which lets the check after the wait
  // see that the old point is gone.
  engine::Ref<engine::Object> current = parkingBehaviour().currentParkingGO;
  ASSERT_TRUE(current);
  parkingBehaviour().NextParking();
  EXPECT_TRUE(log.contains("4 Parking Counter"));
  EXPECT_EQ(fill(), 0.f);
  seconds(1.1f);
  EXPECT_FALSE(current);
  EXPECT_TRUE(world->find("TotalParkings")->child(0)->activeSelf());

  // A group of one: completes instead of removing the point.
  engine::Object& group = *world->find("TotalParkings");
  while (group.childCount() > 1) world->destroyImmediate(*group.childPtr(group.childCount() - 1));
  // The loop may have destroyed the point that was current, so the survivor is set by hand before
  // NextParking() runs again.
  parkingBehaviour().currentParkingGO = group.child(0);
  parkingBehaviour().NextParking();
  EXPECT_TRUE(log.contains("else is running"));
  EXPECT_TRUE(parkingBehaviour().completed());
}

TEST(CheckPoints, OpenTheFirstCheckpointOrTheFinalParking) {
  engine::Prefs::openInMemory();
  engine::log::Capture log;
  for (bool withCheckpoints : {false, true}) {
    engine::World world;
    std::string checkpoints =
        withCheckpoints ? R"([{"name": "C1", "active": false}, {"name": "C2", "active": false}])" : "[]";
    // Final and both checkpoints start inactive, so whichever is active after the step was opened
    // by the CP component.
    world.loadSceneFromText(R"({"objects": [
      {"name": "CheckPoints", "children": )" +
                                checkpoints + R"(},
      {"name": "Final", "active": false},
      {"name": "Logic", "components": [{"type": "CP", "CheckPoints": "CheckPoints", "FinishiParking": "Final"}]}
    ]})",
                            "cp.json");
    world.step(1.f / 60);
    EXPECT_EQ(world.findPath("Final")->activeSelf(), !withCheckpoints);
    if (withCheckpoints) {
      EXPECT_TRUE(world.findPath("CheckPoints/C1")->activeSelf());
      EXPECT_FALSE(world.findPath("CheckPoints/C2")->activeSelf());
      EXPECT_TRUE(log.contains("chalooo"));
      EXPECT_EQ(CP::Instantce->totalCP, 2);
    }
  }
}

}  // namespace
}  // namespace gameplaytest
