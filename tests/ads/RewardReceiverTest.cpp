// The registry through which rewards reach the live screen: only a screen of
// the loaded scene that still exists is found.

#include <gtest/gtest.h>

#include "AdsTestKit.h"
#include "platform/engine/Object.h"

namespace {

TEST(RewardReceiverTest, OnlyTheLoadedScenesLiveScreenIsFound) {
  engine::World world;
  adstest::FixtureScreen* first = adstest::loadScreenScene(world, "LevelSelection");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(RewardReceiver::live(world), first);

  // A screen kept across loads is not the loaded scene's screen.
  engine::Object& kept = world.createObject("Kept");
  auto* keptScreen = kept.addComponent<adstest::FixtureScreen>();
  world.dontDestroyOnLoad(kept);
  EXPECT_EQ(RewardReceiver::live(world), first);

  // After a load the old screen is gone and the new one is found.
  adstest::FixtureScreen* second = adstest::loadScreenScene(world, "GamePlay");
  EXPECT_EQ(RewardReceiver::live(world), second);

  // A scene without a screen: nobody, not the kept one and not the gone one.
  adstest::loadScreenScene(world, "MainMenu", false);
  EXPECT_EQ(RewardReceiver::live(world), nullptr);
  EXPECT_EQ(RewardReceiver::count(world), 1u);
  RewardReceiver::remove(*keptScreen);
  EXPECT_EQ(RewardReceiver::count(world), 0u);
}

TEST(RewardReceiverTest, TheLastScreenRegisteredWinsAndADestroyedOneIsNeverFound) {
  engine::World world;
  adstest::FixtureScreen* first = adstest::loadScreenScene(world, "BodyShop");
  engine::Object& other = world.createObject("Other");
  auto* second = other.addComponent<adstest::FixtureScreen>();
  EXPECT_EQ(RewardReceiver::live(world), second);

  // Destroyed within the frame: unregistered by its destroy hook at once.
  world.destroy(*second);
  EXPECT_EQ(RewardReceiver::live(world), first);
  world.step(1.f / 60);
  EXPECT_EQ(RewardReceiver::live(world), first);

  // A screen of another world is never this world's.
  engine::World elsewhere;
  EXPECT_EQ(RewardReceiver::live(elsewhere), nullptr);
  EXPECT_EQ(RewardReceiver::count(elsewhere), 0u);
  EXPECT_EQ(RewardReceiver::count(world), 1u);
}

}  // namespace

#include "ads/RewardVideo.h"
#include "gameplay/GameplayTestKit.h"

namespace {

class GamePlayReceiverTest : public gameplaytest::GameplayTest {};

TEST_F(GamePlayReceiverTest, TheGameplayScreenRegistersAndLeavesWithItsScene) {
  loadGamePlay();
  EXPECT_EQ(RewardReceiver::live(*world), static_cast<RewardReceiver*>(GamePlay::GP.get()));
  // "No video" from the rewarded-video controller reaches the screen's panel.
  RewardVideo::instance->ShowAd();
  EXPECT_TRUE(active("HUD/VideoNotPanel"));

  world->loadSceneFromText(R"({"objects": []})", "MainMenu.json");
  EXPECT_EQ(RewardReceiver::live(*world), nullptr);
}

}  // namespace
