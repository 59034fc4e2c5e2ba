// The shipped level selection and paint shop as reward receivers, on fake
// networks: what a finished video pays on each, and that it pays once.

#include <gtest/gtest.h>

#include "FakeNetworks.h"
#include "ads/AdsManagerKiv.h"
#include "ads/RewardVideo.h"
#include "app/Config.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Settings.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "shop/BodyShop.h"
#include "state/Keys.h"

namespace {

using engine::Prefs;

// TearDown resets the world by hand because members are destroyed in reverse order: fakes,
// declared after world, would otherwise go first while the world they were installed on still
// lives.
class ShippedScreensTest : public ::testing::Test {
 protected:
  // Settings is process-wide, so it is filled before the world is made and cleared in TearDown.
  // In-memory prefs keep the tests off any save on disk.
  void SetUp() override {
    Prefs::openInMemory();
    engine::Settings::instance().load(app::Config().toJson());
    engine::World::Settings s;
    s.assetRoot = std::string(BUSGAME_SOURCE_DIR) + "/assets";
    world = std::make_unique<engine::World>(s);
    world->setBuildList(engine::BuildList::load(s.assetRoot / "build_list.json"));
    fakes.install(*world);
    // The run's ads manager, as the splash screen leaves it: on a kept object.
    world->createObject("SoundManager").addComponent<AdsManagerKiv>();
  }
  void TearDown() override {
    world.reset();
    engine::Settings::instance().clear();
  }
  // The extra step runs one frame of the new scene before a test reaches for its instance
  // pointers.
  void enter(const std::string& scene) {
    world->loadSceneNow(scene);
    world->step(1.f / 60);
  }
  // The network reports 1 coin, yet the paint shop is expected to pay 200: the payout is the
  // screen's own, not the reported amount.
  void rewarded() { fakes.mobile->video.rewarded.fire(ads::Reward{"coins", 1}); }

  std::unique_ptr<engine::World> world;
  adstest::FakeNetworks fakes;
  engine::log::Capture log{true};
};

// The cash is stored under HighScore: 50 + 200 = 250 after the first video, 250 + 100 = 350 after
// the second. Both rewards are reported twice, and the repeat must add nothing.
TEST_F(ShippedScreensTest, ThePaintShopsTwoCashVideosPayTwoHundredAndOneHundredOnceEach) {
  Prefs::setInt(keys::HighScore, 50);
  enter("BodyShop");
  fakes.mobile->video.hasVideo = true;
  BodyShop::instance->ShowRewardedVideo();
  rewarded();
  rewarded();
  EXPECT_EQ(Prefs::getInt(keys::HighScore), 250);
  EXPECT_EQ(BodyShop::instance->TotalCoins->text(), "250") << "the cash label shows the new balance";

  fakes.video->ready = true;
  AdsManagerKiv::instance->ShowVideoGiveCash();
  fakes.video->report(ads::ShowResult::Finished);
  fakes.video->report(ads::ShowResult::Finished);
  EXPECT_EQ(Prefs::getInt(keys::HighScore), 350);
  EXPECT_EQ(log.count("error:"), 0u);
}

// The shop's offer holds both networks' videos; the second one's WATCH pays
// 100 once per finished video, shows the new balance and closes the offer.
TEST_F(ShippedScreensTest, ThePaintShopOffersTheSecondNetworksVideoBesideTheFirst) {
  Prefs::setInt(keys::HighScore, 50);
  enter("BodyShop");
  auto click = [&](const std::string& path) {
    world->findPath(path)->getComponentPtr<engine::Button>()->runClickHandlers();
  };
  auto active = [&](const std::string& path) { return world->findPath(path)->activeInHierarchy(); };
  fakes.video->ready = true;
  click("MainCanvas/TopBar/Cash/Plus");
  ASSERT_TRUE(active("MainCanvas/VideoPanel"));
  EXPECT_TRUE(active("MainCanvas/VideoPanel/Card/Watch"));
  click("MainCanvas/VideoPanel/Card/Watch2");
  fakes.video->report(ads::ShowResult::Finished);
  fakes.video->report(ads::ShowResult::Finished);
  EXPECT_EQ(Prefs::getInt(keys::HighScore), 150);
  EXPECT_EQ(BodyShop::instance->TotalCoins->text(), "150");
  EXPECT_FALSE(active("MainCanvas/VideoPanel"));

  // A skipped one pays nothing; with neither network ready the offer is the no-video panel.
  click("MainCanvas/TopBar/Cash/Plus");
  click("MainCanvas/VideoPanel/Card/Watch2");
  fakes.video->report(ads::ShowResult::Skipped);
  EXPECT_EQ(Prefs::getInt(keys::HighScore), 150);
  click("MainCanvas/VideoPanel/Card/NoThanks");
  fakes.video->ready = false;
  click("MainCanvas/TopBar/Cash/Plus");
  EXPECT_FALSE(active("MainCanvas/VideoPanel"));
  EXPECT_TRUE(active("MainCanvas/VideoNotPanel"));
  EXPECT_EQ(log.count("error:"), 0u);
}

// LockLevels goes from 4 to 5 through the video network and from 5 to 6 through the mobile one,
// whose doubled reward counts once.
TEST_F(ShippedScreensTest, TheLevelSelectionsVideoUnlocksOneMoreLevel) {
  Prefs::setInt(keys::LockLevels, 4);
  enter("LevelSelection");
  fakes.video->ready = true;
  AdsManagerKiv::instance->ShowVideoUnlockLevels();
  fakes.video->report(ads::ShowResult::Finished);
  EXPECT_EQ(Prefs::getInt(keys::LockLevels), 5);

  fakes.mobile->video.hasVideo = true;
  RewardVideo::instance->ShowAd();
  rewarded();
  rewarded();
  EXPECT_EQ(Prefs::getInt(keys::LockLevels), 6);
  EXPECT_EQ(log.count("error:"), 0u);
}

}  // namespace
