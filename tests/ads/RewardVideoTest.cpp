// The first network's rewarded videos on a synchronous fake: the first press
// with no video, the reward in each scene, duplicate and late events, the
// failure flag, and subscriptions that end with their scene. Also the
// gameplay screen's own flow: a video on the level-failed panel skips the
// level.

#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "ads/RewardVideo.h"
#include "app/Config.h"
#include "gameplay/GameplayTestKit.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Settings.h"
#include "state/Keys.h"

namespace {

using engine::Prefs;

class RewardVideoTest : public adstest::AdsFixture {
 protected:
  RewardVideo& controller() { return *RewardVideo::instance; }
  adstest::FakeRewardBasedVideo& video() { return fakes.mobile->video; }
  // A loaded video, shown by the controller.
  void showVideo() {
    video().hasVideo = true;
    controller().ShowAd();
  }
  void reward(double amount = 1.0) { video().rewarded.fire(ads::Reward{"coins", amount}); }

  const std::string unit = app::Config().adNetwork.rewardedUnit;
};

TEST_F(RewardVideoTest, FirstPressWithNoVideoTellsTheScreenAndRequestsAnother) {
  adstest::FixtureScreen* screen = enter("GamePlay");
  EXPECT_EQ(controller().ID, unit) << "the unit id is the setting";
  EXPECT_EQ(fakes.log.count("rewarded.load " + unit), 1u);
  controller().ShowAd();
  EXPECT_TRUE(log.contains("Video is not loaded"));
  EXPECT_EQ(screen->notAvailable, 1);
  EXPECT_EQ(fakes.log.count("rewarded.load " + unit), 2u);
  EXPECT_EQ(controller().adUnitId, unit);
}

TEST_F(RewardVideoTest, AShownVideoPaysItsScreenOnceWhateverArrivesAfter) {
  adstest::FixtureScreen* screen = enter("LevelSelection");
  showVideo();
  EXPECT_TRUE(log.contains("showwadds"));
  EXPECT_TRUE(controller().pendingReward());
  EXPECT_EQ(fakes.log.count("rewarded.load " + unit), 2u) << "the next video is asked for at once";
  reward(2.5);
  EXPECT_TRUE(log.contains("HandleRewardBasedVideoRewarded event received for 2.5 coins"));
  reward();
  video().closed.fire();
  reward();
  EXPECT_EQ(screen->rewards, 1);
  EXPECT_FALSE(controller().pendingReward());
}

TEST_F(RewardVideoTest, ClosedBeforeTheRewardStillPaysOnceAndHoldsTheNoVideoPanelBack) {
  adstest::FixtureScreen* screen = enter("BodyShop");
  showVideo();
  video().closed.fire();
  EXPECT_TRUE(log.contains("HandleRewardBasedVideoClosed event received"));
  // A reward pending: a press that finds no video shows no panel.
  controller().ShowAd();
  EXPECT_EQ(screen->notAvailable, 0);
  reward();
  reward();
  EXPECT_EQ(screen->rewards, 1);
  controller().ShowAd();
  EXPECT_EQ(screen->notAvailable, 1);
}

TEST_F(RewardVideoTest, ARewardInTheMainMenuPaysNothingAndKeepsItPending) {
  enter("MainMenu", false);
  showVideo();
  reward();
  EXPECT_TRUE(controller().pendingReward());
  controller().ShowAd();
  EXPECT_TRUE(log.contains("Video is not loaded"));
}

TEST_F(RewardVideoTest, AVideoOfASceneThatIsGoneNeverPays) {
  enter("GamePlay");
  showVideo();
  adstest::FixtureScreen* next = enter("LevelSelection");
  // Only the live scene's controller listens; it showed nothing.
  EXPECT_EQ(video().rewarded.subscriberCount(), 1u);
  EXPECT_EQ(video().loaded.subscriberCount(), 1u);
  reward();
  EXPECT_EQ(next->rewards, 0);
  EXPECT_EQ(log.count("HandleRewardBasedVideoRewarded event received for 1 coins"), 1u);
}

TEST_F(RewardVideoTest, AFailedLoadWritesItsLineAndRaisesTheFlagForGood) {
  enter("GamePlay");
  video().failedToLoad.fire(ads::AdFailedToLoad{"No fill"});
  EXPECT_TRUE(log.contains("HandleRewardBasedVideoFailedToLoad event received with message: No fill"));
  EXPECT_EQ(Prefs::getInt(keys::RVFail), 1);
  video().loaded.fire();
  enter("LevelSelection");
  EXPECT_EQ(Prefs::getInt(keys::RVFail), 1);
  for (const char* line : {"HandleRewardBasedVideoLoaded event received"}) EXPECT_TRUE(log.contains(line));
}

TEST_F(RewardVideoTest, EveryOtherEventWritesItsLine) {
  enter("GamePlay");
  video().opened.fire();
  video().started.fire();
  video().leftApplication.fire();
  for (const char* line :
       {"HandleRewardBasedVideoOpened event received", "HandleRewardBasedVideoStarted event received",
        "HandleRewardBasedVideoLeftApplication event received"})
    EXPECT_EQ(log.count(line), 1u) << line;
}

// The real gameplay screen: a video offered on the level-failed panel skips the level.
class GamePlayVideoTest : public gameplaytest::GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    engine::Settings::instance().load(app::Config().toJson());
    fakes.install(*world);
  }
  void TearDown() override {
    GameplayTest::TearDown();
    engine::Settings::instance().clear();
  }
  adstest::FakeNetworks fakes;
};

TEST_F(GamePlayVideoTest, AWatchedVideoSkipsTheLevelOnce) {
  Prefs::setInt(keys::CurrentLevel, 2);  // the fixture's last level: one with a template
  loadGamePlay();
  fakes.mobile->video.hasVideo = true;
  GamePlay::GP->ShowRewardedVideo();
  fakes.mobile->video.rewarded.fire(ads::Reward{"coins", 1});
  fakes.mobile->video.rewarded.fire(ads::Reward{"coins", 1});
  EXPECT_EQ(Prefs::getInt(keys::CurrentLevel), 3);
  frames(1);
  EXPECT_EQ(world->sceneName(), "LevelSelection");
}

}  // namespace
