// Shipped levels played as a player plays them, on the real assets with
// physics, silent sound and fake ad networks that record what was asked:
// a park is one completion; a restart after a win replays the level won; a
// crossing holds every car while the bus stands in it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/AdsManagerKiv.h"
#include "ads/FakeNetworks.h"
#include "app/Config.h"
#include "gameplay/GamePlay.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Settings.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsSystem.h"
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
