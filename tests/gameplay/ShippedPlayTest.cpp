// Shipped levels played as a player plays them, on the real assets with
// physics, silent sound and fake ad networks that record what was asked:
// a park is one completion; a restart after a win replays the level won; a
// win earns stars, kept at their best; a crossing holds every car while the
// bus stands in it; the HUD's guide points at the next gate, then the bay.

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>

#include "ads/AdsManagerKiv.h"
#include "ads/FakeNetworks.h"
#include "app/Config.h"
#include "gameplay/GamePlay.h"
#include "gameplay/GuideArrow.h"
#include "gameplay/LevelScore.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Settings.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"
#include "state/Keys.h"

namespace {

using engine::Prefs;

class ShippedPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::openInMemory();
    engine::Settings::instance().load(app::Config().toJson());
    engine::World::Settings s;
    s.assetRoot = std::string(BUSGAME_SOURCE_DIR) + "/assets";
    world = std::make_unique<engine::World>(s);
    world->setBuildList(engine::BuildList::load(s.assetRoot / "build_list.json"));
    world->addSystem(std::make_unique<engine::PhysicsSystem>());
    world->addSystem(std::make_unique<engine::AudioSystem>(true));
    engine::UiSystem::Settings ui;
    ui.fontPath = app::Config().font;
    world->addSystem(std::make_unique<engine::UiSystem>(ui));
    fakes.install(*world);
    // The run's ads manager, as the splash screen leaves it: on a kept object.
    world->createObject("SoundManager").addComponent<AdsManagerKiv>();
  }
  void TearDown() override {
    world.reset();
    engine::Settings::instance().clear();
    Prefs::close();
  }
  // Level `index` with its parking point `point` open (as after a restart).
  void play(int index, int point) {
    Prefs::setInt(keys::CurrentLevel, index);
    Prefs::setInt(keys::Restart, 1);
    Prefs::setInt(keys::RestartLevel, point);
    world->loadSceneNow("GamePlay");
    world->step(1.f / 60);
  }
  void placeBusAt(const std::string& path) {
    engine::Ref<engine::Object> target = world->findPath(path);
    ASSERT_TRUE(target) << path;
    world->find("PlayerCar(Clone)")
        ->getComponentPtr<vehicle::VehicleController>()
        ->teleport(target->position(), target->rotation());
  }
  // The bus with the middle of its parking volume on the object, as a perfect park leaves it.
  void centreBusOn(const std::string& path) {
    placeBusAt(path);
    engine::Object& volume = *world->find("parking");
    glm::vec3 middle = volume.transformPoint(volume.getComponentPtr<engine::BoxCollider>()->center);
    engine::Ref<engine::Object> target = world->findPath(path);
    glm::vec3 shift = target->position() - middle;
    world->find("PlayerCar(Clone)")
        ->getComponentPtr<vehicle::VehicleController>()
        ->teleport(target->position() + glm::vec3(shift.x, 0.f, shift.z), target->rotation());
  }
  void seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) world->step(1.f / 60);
  }
  std::size_t adsShown() const {
    return fakes.log.count("interstitial.show") + fakes.log.count("video.show");
  }

  std::unique_ptr<engine::World> world;
  adstest::FakeNetworks fakes;
  engine::log::Capture log{true};
};

TEST_F(ShippedPlay, ParkingInABayIsOneCompletionAndRestartReplaysTheLevelWon) {
  Prefs::setInt(keys::RateUS, 1);
  play(0, 1);
  fakes.mobile->interstitials.back()->loaded = true;
  placeBusAt("Level01(Clone)/TotalParkings/ParkingPoint1");
  seconds(8.f);
  EXPECT_EQ(log.count("GameComple"), 1u);
  EXPECT_EQ(world->system<engine::AudioSystem>()->playCount("finish"), 1u);
  EXPECT_EQ(adsShown(), 1u) << "asked: " << testing::PrintToString(fakes.log.calls);
  EXPECT_EQ(log.count("Prog:: Complete:Level"), 1u);
  EXPECT_TRUE(GamePlay::GP->GameComplete->activeSelf());
  EXPECT_EQ(Prefs::getInt(keys::CurrentLevel), 1) << "the win moves the player on";
  EXPECT_EQ(Prefs::getInt(keys::LockLevels), 1);
  EXPECT_FALSE(world->findPath("Canvas/RouteStatus")->activeSelf()) << "no route to show on level 1";

  GamePlay::GP->Restartbtn();
  world->step(1.f / 60);
  world->step(1.f / 60);
  EXPECT_TRUE(world->find("Level01(Clone)")) << "the restart replays the level just won";
  EXPECT_FALSE(world->find("Level02(Clone)"));
  EXPECT_EQ(Prefs::getInt(keys::CurrentLevel), 0);
  EXPECT_EQ(Prefs::getInt(keys::LockLevels), 1) << "the unlock earned stays";
  EXPECT_TRUE(world->findPath("Level01(Clone)/TotalParkings/ParkingPoint1")->activeSelf());
  EXPECT_EQ(log.count("error:"), 0u);
}

TEST_F(ShippedPlay, AWinEarnsStarsThatAReplayCanRaiseButNeverLower) {
  Prefs::setInt(keys::RateUS, 1);
  play(0, 2);
  centreBusOn("Level01(Clone)/TotalParkings/ParkingPoint2");
  seconds(6.f);
  // Placed dead on the bay at once: as fast, clean and straight as can be.
  EXPECT_EQ(LevelScore::live()->lastStars(), 3);
  EXPECT_GT(LevelScore::live()->run().precision, 95.f);
  EXPECT_EQ(Prefs::getInt(keys::levelStarsKey(0)), 3);
  const float best = Prefs::getFloat(keys::levelBestSecondsKey(0));
  EXPECT_GT(best, 0.f);
  auto text = [&](const char* child) {
    return world->findPath(std::string("Canvas/GameComplete/Card/") + child)
        ->getComponentPtr<engine::Text>()
        ->text();
  };
  EXPECT_EQ(text("NextStar"), "Three stars: a perfect drive!");
  EXPECT_EQ(text("Result").rfind("Time ", 0), 0u) << text("Result");
  auto* star = world->findPath("Canvas/GameComplete/Card/Star2")->getComponentPtr<engine::Image>();
  EXPECT_EQ(star->color(), records::kEarnedStar);

  // A slow replay with a hit earns one star and says what the next asks; the
  // stored best stays.
  play(0, 2);
  LevelScore::live()->Hit();
  LevelScore::live()->Hit();
  LevelScore::live()->Hit();
  seconds(70.f);
  placeBusAt("Level01(Clone)/TotalParkings/ParkingPoint2");
  seconds(6.f);
  EXPECT_EQ(LevelScore::live()->lastStars(), 1);
  EXPECT_EQ(text("NextStar").rfind("Two stars: park within 60 s", 0), 0u) << text("NextStar");
  EXPECT_NE(text("NextStar").find("hit no more than 2 times (you hit 3)"), std::string::npos)
      << text("NextStar");
  EXPECT_EQ(world->findPath("Canvas/GameComplete/Card/Star1")->getComponentPtr<engine::Image>()->color(),
            records::kMissedStar);
  EXPECT_EQ(Prefs::getInt(keys::levelStarsKey(0)), 3);
  EXPECT_FLOAT_EQ(Prefs::getFloat(keys::levelBestSecondsKey(0)), best);
  EXPECT_EQ(log.count("error:"), 0u);
}

TEST_F(ShippedPlay, ACheckpointRouteOpensItsGatesInOrderAndTheBayOnlyAfterTheLast) {
  Prefs::setInt(keys::RateUS, 1);
  play(4, 1);
  const std::string level = "Level05(Clone)/";
  auto gate = [&](int n) { return world->findPath(level + "CheckPoints/CheckPoint" + std::to_string(n)); };
  EXPECT_TRUE(gate(0)->activeSelf());
  EXPECT_FALSE(gate(1)->activeSelf());
  auto status = [&] {
    return world->findPath("Canvas/RouteStatus/Label")->getComponentPtr<engine::Text>()->text();
  };
  EXPECT_TRUE(world->findPath("Canvas/RouteStatus")->activeSelf());
  EXPECT_EQ(status(), "GATES 0 / 3   TIME 2:00");
  // Straight to the bay: the gauge waits for the route.
  centreBusOn(level + "TotalParkings/ParkingPoint1");
  seconds(3.f);
  EXPECT_EQ(log.count("GameComple"), 0u);
  // A gate out of turn is not passed: it is not shown yet.
  placeBusAt(gate(1)->path());
  seconds(0.5f);
  EXPECT_FALSE(gate(2)->activeSelf());
  for (int n = 0; n < 3; ++n) {
    placeBusAt(gate(n)->path());
    seconds(0.5f);
    EXPECT_FALSE(gate(n)->activeSelf()) << "gate " << n;
    if (n < 2) {
      EXPECT_TRUE(gate(n + 1)->activeSelf()) << "gate " << n + 1;
    }
  }
  EXPECT_TRUE(log.contains("checkpoint 3 of 3"));
  EXPECT_EQ(status().rfind("GATES 3 / 3   TIME 1:", 0), 0u) << status();
  centreBusOn(level + "TotalParkings/ParkingPoint1");
  seconds(6.f);
  EXPECT_EQ(log.count("GameComple"), 1u);
  EXPECT_TRUE(GamePlay::GP->GameComplete->activeSelf());
  EXPECT_EQ(log.count("error:"), 0u);
}

TEST_F(ShippedPlay, TheGuidePointsFromTheBusAtTheNextGateThenTheBayAndHidesWhenParked) {
  Prefs::setInt(keys::RateUS, 1);
  play(4, 1);
  const std::string level = "Level05(Clone)/";
  auto* guide = world->findPath("Canvas/Guide")->getComponentPtr<GuideArrow>();
  ASSERT_NE(guide, nullptr);
  engine::Object& bus = *world->find("PlayerCar(Clone)");
  engine::Object& pointer = *world->findPath("Canvas/Guide/Pointer");
  auto text = [&] {
    return world->findPath("Canvas/Guide/Pointer/Distance")->getComponentPtr<engine::Text>()->text();
  };
  // What a player reads off the screen: the arrow's turn (counter-clockwise
  // for a target on the bus's left) and the metres, against the geometry.
  auto expectAimedAt = [&](const std::string& path) {
    engine::Object& target = *world->findPath(path);
    EXPECT_EQ(guide->target(), &target) << path;
    const glm::vec3 d = target.position() - bus.position();
    const glm::vec3 ahead = bus.forward(), left = glm::cross(glm::vec3(0.f, 1.f, 0.f), ahead);
    const float expected = glm::degrees(std::atan2(glm::dot(d, left), glm::dot(d, ahead)));
    EXPECT_NEAR(guide->angle(), expected, 0.5f) << path;
    const float turned =
        glm::degrees(glm::roll(world->findPath("Canvas/Guide/Pointer/Arrow")->localRotation()));
    EXPECT_NEAR(turned, expected, 0.5f) << path;
    const long metres = std::lround(glm::length(glm::vec2(d.x, d.z)));
    EXPECT_EQ(text(), std::to_string(metres) + " m") << path;
    EXPECT_TRUE(pointer.activeSelf());
  };
  // The first frame already points at the first gate, not the bay.
  expectAimedAt(level + "CheckPoints/CheckPoint0");
  placeBusAt(level + "CheckPoints/CheckPoint0");
  seconds(0.5f);
  expectAimedAt(level + "CheckPoints/CheckPoint1");
  for (int n = 1; n < 3; ++n) {
    placeBusAt(level + "CheckPoints/CheckPoint" + std::to_string(n));
    seconds(0.5f);
  }
  // The route done, the bay is next; parked, there is nothing left to point at.
  expectAimedAt(level + "TotalParkings/ParkingPoint1");
  centreBusOn(level + "TotalParkings/ParkingPoint1");
  seconds(6.f);
  EXPECT_TRUE(GamePlay::GP->GameComplete->activeSelf());
  EXPECT_EQ(guide->target(), nullptr);
  EXPECT_FALSE(pointer.activeSelf());
}

TEST_F(ShippedPlay, OnALevelWithoutARouteTheGuidePointsAtTheOpenBayFromTheFirstFrame) {
  play(0, 2);
  auto* guide = world->findPath("Canvas/Guide")->getComponentPtr<GuideArrow>();
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->target(), world->findPath("Level01(Clone)/TotalParkings/ParkingPoint2").get());
  EXPECT_TRUE(world->findPath("Canvas/Guide/Pointer")->activeSelf());
}

TEST(GuideArrowAngle, TurnsLeftForATargetOnTheLeftAndRightForOneOnTheRight) {
  const glm::vec3 o(0.f), north(0.f, 0.f, 1.f);
  struct Case {
    glm::vec3 forward, to;
    float degrees;
  } cases[] = {
      {north, {0.f, 5.f, 10.f}, 0.f},      // ahead; height does not count
      {north, {10.f, 0.f, 0.f}, 90.f},     // +X is the left of a bus heading +Z
      {north, {-10.f, 0.f, 0.f}, -90.f},   // its right
      {north, {0.f, 0.f, -10.f}, 180.f},   // behind
      {north, {-10.f, 0.f, 10.f}, -45.f},  // ahead right
      {{1.f, 0.f, 0.f}, {0.f, 0.f, -3.f}, 90.f},
      {north, {0.f, 3.f, 0.f}, 0.f},  // on top of the bus: no direction, no NaN
  };
  for (const Case& c : cases) EXPECT_NEAR(GuideArrow::angleTo(c.forward, o, c.to), c.degrees, 1e-3f);
}

TEST_F(ShippedPlay, AtABusStopPassengersBoardOnlyWhileTheBusStandsFlushAtTheMark) {
  Prefs::setInt(keys::RateUS, 1);
  play(1, 1);
  const std::string stop = "Level02(Clone)/CheckPoints/BusStop0";
  engine::Ref<engine::Object> mark = world->findPath(stop);
  ASSERT_TRUE(mark);
  EXPECT_TRUE(mark->activeSelf());
  auto standAt = [&](float across) {
    world->find("PlayerCar(Clone)")
        ->getComponentPtr<vehicle::VehicleController>()
        ->teleport(mark->transformPoint({across, 0.f, 0.f}), mark->rotation());
  };
  // Out in the road, 1.5 m off the kerb: nobody boards.
  standAt(-1.5f);
  seconds(8.f);
  EXPECT_EQ(log.count("passengers boarding"), 0u);
  EXPECT_TRUE(mark->activeSelf());
  // Flush at the mark: they walk to the door, and after the wait the stop is done.
  standAt(0.f);
  seconds(1.f);
  EXPECT_TRUE(log.contains("passengers boarding"));
  EXPECT_TRUE(world->findPath(stop + "/Passenger0")->activeSelf());
  seconds(5.f);
  EXPECT_TRUE(log.contains("passengers aboard"));
  EXPECT_FALSE(mark->activeSelf());
  centreBusOn("Level02(Clone)/TotalParkings/ParkingPoint1");
  seconds(6.f);
  EXPECT_EQ(log.count("GameComple"), 1u);
  EXPECT_EQ(log.count("error:"), 0u);
}

TEST_F(ShippedPlay, ARouteNotParkedWithinItsTimeLimitIsLost) {
  play(4, 1);
  seconds(121.f);
  EXPECT_TRUE(log.contains("time up"));
  EXPECT_TRUE(GamePlay::GP->GameOver->activeSelf());
  EXPECT_EQ(world->findPath("Canvas/GameOver/Card/Why")
                ->getComponentPtr<engine::Text>()
                ->text()
                .rfind("Out of time", 0),
            0u);
  EXPECT_FALSE(GamePlay::GP->GameComplete->activeSelf());
}

TEST_F(ShippedPlay, ACrossingHoldsEveryCarWhileTheBusStandsInIt) {
  play(15, 0);
  auto where = [&](const char* car) {
    return world->findPath(std::string("Level16(Clone)/Traffic/") + car)->position();
  };
  const glm::vec3 a0 = where("CarA"), b0 = where("CarB");
  seconds(2.f);
  EXPECT_GT(glm::distance(where("CarA"), a0), 5.f) << "the cars drive while the crossing is clear";
  EXPECT_GT(glm::distance(where("CarB"), b0), 5.f);

  placeBusAt("Level16(Clone)/Traffic/Crossing");
  seconds(0.5f);
  const glm::vec3 a1 = where("CarA"), b1 = where("CarB");
  // Long enough for either car to drive its street's length and turn at its end.
  seconds(12.f);
  EXPECT_LT(glm::distance(where("CarA"), a1), 0.05f);
  EXPECT_LT(glm::distance(where("CarB"), b1), 0.05f);
}

}  // namespace
