// The ads manager on synchronous fake networks: the pause-ad alternation,
// the interstitial fallback and re-request, the banner, the request it
// builds, the second network's rewarded videos in every scene, the payout
// faults (a show credited twice, a screen that is gone) and the progression
// events.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "AdsFixture.h"
#include "ads/AdsManagerKiv.h"
#include "app/Config.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Settings.h"
#include "state/Keys.h"

namespace {

using ads::ShowResult;
using engine::Prefs;
using Calls = std::vector<std::string>;

// Shared base of the manager tests. The expected unit comes from a default app::Config, the same
// source SetUp loads the settings from, so call strings built here match what the manager
// requests.
class AdsManagerTest : public adstest::AdsFixture {
 protected:
  // Loads the scene and runs its first frame (the start steps), then forgets
  // the calls made so far.
  adstest::FixtureScreen* enter(const std::string& scene, bool withScreen = true) {
    adstest::FixtureScreen* screen = AdsFixture::enter(scene, withScreen);
    // The start steps log calls of their own, such as initialize and interstitial.load; left in,
    // they would stand before the calls a test expects from take().
    fakes.log.calls.clear();
    return screen;
  }
  // Dereferences the shared instance, so a scene with a manager must have been loaded first.
  AdsManagerKiv& manager() { return *AdsManagerKiv::instance; }
  // The exchange leaves the log empty, so each expectation sees only the calls made since the last
  // take().
  Calls take() { return std::exchange(fakes.log.calls, {}); }

  const std::string unit = app::Config().adNetwork.interstitialUnit;
};

TEST_F(AdsManagerTest, StartInitialisesBothNetworksAndRequestsOneInterstitialAndNoBanner) {
  // Loads and steps by hand, because enter() would clear the very start-up calls checked here.
  adstest::loadAdScene(world, "GamePlay");
  world.step(1.f / 60);
  const app::Config c;
  // Comparing the whole list fixes the order and rules out extras, such as a second
  // interstitial.load or a banner.load.
  EXPECT_EQ(take(), (Calls{"initialize " + c.adNetwork.appId, "interstitial.load " + unit,
                           "video.initialize " + c.videoNetwork.gameId,
                           "rewarded.load " + c.adNetwork.rewardedUnit}));
  EXPECT_EQ(fakes.video->testMode, c.videoNetwork.testMode);
  EXPECT_TRUE(fakes.mobile->banners.empty());
}

TEST_F(AdsManagerTest, EveryRequestCarriesTheTargetingInItsOrder) {
  enter("GamePlay");
  const std::string phone = app::Config().adNetwork.testDevices[0];
  EXPECT_EQ(manager().deviceID, phone);
  // enter() empties only the call log; the interstitial requested at start is still held by the
  // fake, so its request can be read. The steps are compared as a list, so a changed order fails
  // too.
  EXPECT_EQ(fakes.mobile->interstitials.back()->lastRequest.steps,
            (Calls{"testDevice SIMULATOR", "testDevice " + phone, "keyword game", "gender male",
                   "birthday 1985-1-1", "childDirected true", "extra color_bg=9B30FF",
                   "extra tag_for_under_age_of_consent=true", "extra max_ad_content_rating=G"}));
}

// One state of the two networks, with the calls expected from two ShowAd() calls in a row. PrintTo
// makes GoogleTest name the case in its messages instead of dumping its bytes.
struct PauseCase {
  const char* name;
  bool interstitialLoaded;
  bool videoReady;
  Calls first, second;
  friend void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }
};

class PauseAds : public AdsManagerTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseAds, AlternateBetweenTheNetworksWithTheirFallbacks) {
  const PauseCase& c = GetParam();
  // Set before enter(), because the start step already requests the interstitial this flag is
  // meant for.
  fakes.mobile->nextInterstitialLoaded = c.interstitialLoaded;
  enter("GamePlay");
  fakes.video->ready = c.videoReady;
  const Calls request{"interstitial.destroy", "interstitial.load " + unit};
  // Replaces the shorthand "request" by its two real calls. The first pause of VideoOnly,
  // {video.show, request}, becomes video.show, interstitial.destroy, interstitial.load.
  auto expand = [&](const Calls& calls) {
    Calls out;
    for (const auto& call : calls)
      if (call == "request") {
        out.insert(out.end(), request.begin(), request.end());
      } else {
        out.push_back(call);
      }
    return out;
  };
  // The first pause prefers the interstitial and the second the video. With only a video ready,
  // the first falls back to it and also requests a new interstitial; the second shows the video
  // alone.
  manager().ShowAd();
  EXPECT_EQ(take(), expand(c.first)) << "first pause";
  EXPECT_EQ(manager().counter, 1);
  manager().ShowAd();
  EXPECT_EQ(take(), expand(c.second)) << "second pause";
  // Back at 0 after two pauses: the counter marks whose turn is next and is not a running total.
  EXPECT_EQ(manager().counter, 0);
}

// "request" stands for the new interstitial asked for when none was loaded.
INSTANTIATE_TEST_SUITE_P(
    , PauseAds,
    ::testing::Values(PauseCase{"NothingReady", false, false, {"request"}, {"request"}},
                      PauseCase{"InterstitialOnly", true, false, {"interstitial.show"}, {"request"}},
                      PauseCase{"VideoOnly", false, true, {"video.show", "request"}, {"video.show"}},
                      PauseCase{"Both", true, true, {"interstitial.show"}, {"video.show"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManagerTest, OneManagerServesTheWholeRunAndACopyInTheNextSceneGoesAtOnce) {
  enter("GamePlay");
  AdsManagerKiv* first = &manager();
  manager().ShowAd();
  // Read after ShowAd(), which may itself replace the interstitial; from here on the pointer must
  // stay the same.
  ads::InterstitialAd* current = manager().interstitial.get();

  // Not loaded through enter(), which would clear the log and hide anything the copy did in its
  // start steps.
  adstest::loadAdScene(world, "LevelSelection");
  EXPECT_EQ(AdsManagerKiv::instance.get(), first);
  world.step(1.f / 60);
  // Counted after a frame, by which time the copy that came with the new scene must be gone.
  EXPECT_EQ(world.findComponents<AdsManagerKiv>(true).size(), 1u);
  // The copy started nothing: no second initialise, no second interstitial.
  EXPECT_EQ(fakes.log.count("initialize " + app::Config().adNetwork.appId), 0u);
  EXPECT_EQ(manager().interstitial.get(), current);
  EXPECT_EQ(manager().counter, 1) << "the alternation goes on across scenes";
}

TEST_F(AdsManagerTest, BannerOperationsDoNothingBeforeARequestAndActOnTheCurrentBanner) {
  enter("BodyShop");
  manager().ShowBanner();
  manager().HideBanner();
  manager().DesroyBanner();
  // With no banner requested yet, none of the three operations may reach the network.
  EXPECT_EQ(take(), Calls{});
  const std::string banner = app::Config().adNetwork.bannerUnit;
  manager().RequestBanner();
  manager().HideBanner();
  manager().ShowBanner();
  manager().RequestBanner();
  manager().DesroyBanner();
  manager().HideBanner();
  // The second RequestBanner() finds a banner in place, so its destroy comes before the new load.
  // The last HideBanner() follows a destroy and adds no call.
  EXPECT_EQ(take(), (Calls{"banner.load " + banner, "banner.hide", "banner.show", "banner.destroy",
                           "banner.load " + banner, "banner.destroy"}));
  EXPECT_EQ(log.count("error:"), 0u);
}

TEST_F(AdsManagerTest, EveryFirstNetworkEventWritesItsLine) {
  enter("GamePlay");
  manager().RequestBanner();
  // The test fires the fake's events by hand. Banner and interstitial have the same five events,
  // so the differing texts show that each is wired to its own handlers.
  ads::AdEvents& banner = fakes.mobile->banners.back()->events;
  ads::AdEvents& inter = fakes.mobile->interstitials.back()->events;
  banner.loaded.fire();
  banner.failedToLoad.fire({"No fill"});
  banner.opening.fire();
  banner.closed.fire();
  banner.leavingApplication.fire();
  inter.loaded.fire();
  inter.failedToLoad.fire({"Timeout"});
  inter.opening.fire();
  inter.closed.fire();
  inter.leavingApplication.fire();
  // A count of exactly 1 catches a handler that is missing as well as one subscribed twice.
  for (const char* line :
       {"HandleAdLoaded event received", "HandleFailedToReceiveAd event received with message: No fill",
        "HandleAdOpened event received", "HandleAdClosed event received",
        "HandleAdLeftApplication event received", "HandleInterstitialLoaded event received",
        "HandleInterstitialFailedToLoad event received with message: Timeout",
        "HandleInterstitialOpened event received", "HandleInterstitialClosed event received",
        "HandleInterstitialLeftApplication event received"})
    EXPECT_EQ(log.count(line), 1u) << line;
}

// ---------------------------------------------------------------- rewarded videos of the second network

enum class Outcome { Finished, Skipped, Failed, NotReady };

// One offer of a video, the scene it is made in and how it ends. The member pointer lets one test
// body drive all three offers; cash is a difference, not a balance.
struct RewardCase {
  const char* name;
  void (AdsManagerKiv::*show)();
  const char* scene;
  Outcome outcome;
  int rewards;       // reached the screen
  int noVideoPanel;  // the screen's VideoNotPanel shown
  int cash;          // added to "HighScore"
  friend void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }
};

class RewardedFlows : public AdsManagerTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedFlows, PayOrTellThePlayerAsTheSceneAndResultSay) {
  const RewardCase& c = GetParam();
  adstest::FixtureScreen* screen = enter(c.scene);
  // Starts at 50 rather than 0, so a payout that adds 100 (giving 150) can be told from one that
  // overwrites the balance with 100.
  Prefs::setInt(keys::HighScore, 50);
  fakes.video->ready = c.outcome != Outcome::NotReady;
  (manager().*c.show)();
  // A video that is not ready is never shown, so there is no result to report; the outcome must be
  // visible right after the call.
  if (c.outcome != Outcome::NotReady) {
    EXPECT_EQ(take(), Calls{"video.show rewardedVideo"});
    // The fake delivers the result within this call, so the screen and the store can be checked
    // without running a frame.
    fakes.video->report(c.outcome == Outcome::Finished  ? ShowResult::Finished
                        : c.outcome == Outcome::Skipped ? ShowResult::Skipped
                                                        : ShowResult::Failed);
  } else {
    EXPECT_EQ(take(), Calls{});
  }
  EXPECT_EQ(screen->rewards, c.rewards);
  EXPECT_EQ(screen->noVideoPanel, c.noVideoPanel);
  EXPECT_EQ(Prefs::getInt(keys::HighScore), 50 + c.cash);
}

using M = AdsManagerKiv;
// Only a finished video pays, and a screen reward also needs the offer's own scene: the unlock
// video gives 1 in LevelSelection but 0 in GamePlay. Cash goes to the store and leaves the
// screen's rewards at 0. The panel for a missing video follows the scene too: 1 for GiveCash in
// BodyShop, 0 in MainMenu.
INSTANTIATE_TEST_SUITE_P(
    , RewardedFlows,
    ::testing::Values(
        RewardCase{"UnlockLevelsFinished", &M::ShowVideoUnlockLevels, "LevelSelection", Outcome::Finished, 1,
                   0, 0},
        RewardCase{"UnlockLevelsSkipped", &M::ShowVideoUnlockLevels, "LevelSelection", Outcome::Skipped, 0, 0,
                   0},
        RewardCase{"UnlockLevelsFailed", &M::ShowVideoUnlockLevels, "LevelSelection", Outcome::Failed, 0, 0,
                   0},
        RewardCase{"UnlockLevelsNotReady", &M::ShowVideoUnlockLevels, "LevelSelection", Outcome::NotReady, 0,
                   1, 0},
        RewardCase{"UnlockLevelsFinishedInPlay", &M::ShowVideoUnlockLevels, "GamePlay", Outcome::Finished, 0,
                   0, 0},
        RewardCase{"UnlockLevelsNotReadyInPlay", &M::ShowVideoUnlockLevels, "GamePlay", Outcome::NotReady, 0,
                   0, 0},
        RewardCase{"GiveCashFinished", &M::ShowVideoGiveCash, "BodyShop", Outcome::Finished, 0, 0, 100},
        RewardCase{"GiveCashSkipped", &M::ShowVideoGiveCash, "BodyShop", Outcome::Skipped, 0, 0, 0},
        RewardCase{"GiveCashFailed", &M::ShowVideoGiveCash, "BodyShop", Outcome::Failed, 0, 0, 0},
        RewardCase{"GiveCashNotReady", &M::ShowVideoGiveCash, "BodyShop", Outcome::NotReady, 0, 1, 0},
        RewardCase{"GiveCashNotReadyInMenu", &M::ShowVideoGiveCash, "MainMenu", Outcome::NotReady, 0, 0, 0},
        RewardCase{"SkipLevelFinished", &M::ShowVideoSkiThisLevel, "GamePlay", Outcome::Finished, 1, 0, 0},
        RewardCase{"SkipLevelSkipped", &M::ShowVideoSkiThisLevel, "GamePlay", Outcome::Skipped, 0, 0, 0},
        RewardCase{"SkipLevelFailed", &M::ShowVideoSkiThisLevel, "GamePlay", Outcome::Failed, 0, 0, 0},
        RewardCase{"SkipLevelNotReady", &M::ShowVideoSkiThisLevel, "GamePlay", Outcome::NotReady, 0, 1, 0},
        RewardCase{"SkipLevelFinishedInShop", &M::ShowVideoSkiThisLevel, "BodyShop", Outcome::Finished, 0, 0,
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

// Both payouts of the manager: the balance never wraps past its maximum, and a damaged negative balance
// is paid from 0.
TEST_F(AdsManagerTest, CashFromEitherPayoutSaturatesAtItsMaximum) {
  // BodyShop is the scene where ShowRewardedAd() pays cash, so both payouts can run through the
  // same balances.
  enter("BodyShop");
  fakes.video->ready = true;
  // Each payout adds 100. INT_MAX - 50 would pass the maximum by 50 and is held there, INT_MAX -
  // 100 lands on it exactly, and INT_MIN counts as 0 and ends at 100.
  const std::pair<int, int> balances[] = {
      {INT_MAX - 50, INT_MAX}, {INT_MAX, INT_MAX}, {INT_MIN, 100}, {INT_MAX - 100, INT_MAX}};
  for (void (AdsManagerKiv::*show)() : {&M::ShowVideoGiveCash, &M::ShowRewardedAd}) {
    for (auto [before, after] : balances) {
      Prefs::setInt(keys::HighScore, before);
      (manager().*show)();
      // Drops the logged show, since only the balance matters here.
      take();
      fakes.video->report(ShowResult::Finished);
      EXPECT_EQ(Prefs::getInt(keys::HighScore), after) << before;
    }
  }
}

// What one finished ShowRewardedAd() gives in a scene: rewards to the screen and cash added to the
// store.
struct SceneRoutedCase {
  const char* scene;
  int rewards;
  int cash;
  friend void PrintTo(const SceneRoutedCase& c, std::ostream* os) { *os << c.scene; }
};

class SceneRoutedVideo : public AdsManagerTest, public ::testing::WithParamInterface<SceneRoutedCase> {};

TEST_P(SceneRoutedVideo, FinishedPaysWhatTheLoadedSceneGets) {
  const SceneRoutedCase& c = GetParam();
  adstest::FixtureScreen* screen = enter(c.scene);
  Prefs::setInt(keys::HighScore, 50);
  fakes.video->ready = true;
  manager().ShowRewardedAd();
  // This call text differs from the "video.show rewardedVideo" of the other offers, so it also
  // proves which way of showing was used.
  EXPECT_EQ(take(), Calls{"video.show with result"});
  fakes.video->report(ShowResult::Finished);
  EXPECT_EQ(log.count("The ad was successfully shown."), 1u);
  EXPECT_EQ(screen->rewards, c.rewards);
  EXPECT_EQ(Prefs::getInt(keys::HighScore), 50 + c.cash);
}

// The same call pays by scene: BodyShop takes the balance from 50 to 150, LevelSelection and
// GamePlay reward the screen once, and MainMenu gives nothing.
INSTANTIATE_TEST_SUITE_P(, SceneRoutedVideo,
                         ::testing::Values(SceneRoutedCase{"LevelSelection", 1, 0},
                                           SceneRoutedCase{"BodyShop", 0, 100},
                                           SceneRoutedCase{"GamePlay", 1, 0},
                                           SceneRoutedCase{"MainMenu", 0, 0}),
                         [](const auto& info) { return std::string(info.param.scene); });

TEST_F(AdsManagerTest, SceneRoutedVideoSkippedFailedOrNotReadyPaysNothing) {
  adstest::FixtureScreen* screen = enter("GamePlay");
  manager().ShowRewardedAd();
  EXPECT_EQ(take(), Calls{}) << "nothing ready: nothing shown";
  fakes.video->ready = true;
  manager().ShowRewardedAd();
  fakes.video->report(ShowResult::Skipped);
  manager().ShowRewardedAd();
  fakes.video->report(ShowResult::Failed);
  EXPECT_EQ(log.count("The ad was skipped before reaching the end."), 1u);
  EXPECT_EQ(log.count("error: The ad failed to be shown."), 1u);
  // Covers all three attempts at once, in a scene where a finished video would have paid 1.
  EXPECT_EQ(screen->rewards, 0);
}

TEST_F(AdsManagerTest, AShowIsCreditedOnceAndNeverToAScreenThatIsGone) {
  adstest::FixtureScreen* play = enter("GamePlay");
  fakes.video->ready = true;
  manager().ShowVideoSkiThisLevel();
  fakes.video->report(ShowResult::Finished);
  // Reports the same show a second time; the reward must already have been used up by the first
  // result.
  fakes.video->report(ShowResult::Finished);
  EXPECT_EQ(play->rewards, 1) << "a repeated result pays nothing more";

  // A video offered in play whose result arrives after the player left.
  manager().ShowVideoSkiThisLevel();
  // The new scene has the same name on purpose: a check of the scene's name alone would pay this
  // screen, so the reward must be tied to the screen that offered the video.
  adstest::FixtureScreen* next = enter("GamePlay");
  fakes.video->report(ShowResult::Finished);
  EXPECT_EQ(next->rewards, 0) << "the new screen did not offer it";

  manager().ShowVideoGiveCash();
  enter("LevelSelection");
  // Reset after the scene change, so the 100 below can come only from the late result.
  Prefs::setInt(keys::HighScore, 0);
  fakes.video->report(ShowResult::Finished);
  EXPECT_EQ(Prefs::getInt(keys::HighScore), 100) << "cash is the player's wherever they are";
}

TEST_F(AdsManagerTest, ProgressionEventsWriteTheirLineAndACommittedRowEach) {
  // The process id in the folder name keeps two test programs running at once from sharing a
  // database.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("busgame-ads-" + std::to_string(::getpid()) + "-progression");
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(analytics::Analytics::open(dir));
  struct Case {
    AdsManagerKiv::ProgressionStatus status;
    const char* second;
    const char* line;
  };
  for (const Case& c : {Case{analytics::ProgressionStatus::Start, "GamePlay", "Prog:: Start:GamePlay"},
                        Case{analytics::ProgressionStatus::Complete, "Level", "Prog:: Complete:Level"},
                        Case{analytics::ProgressionStatus::Fail, "Level", "Prog:: Fail:Level"}}) {
    AdsManagerKiv::LogProgressionEvent(c.status, "Tolvan", c.second);
    ASSERT_FALSE(log.lines().empty());
    // Looks at the newest line and event only, so both must be checked before the next status is
    // logged.
    EXPECT_EQ(log.lines().back(), c.line);
    const auto& e = analytics::Analytics::events().back();
    EXPECT_EQ(e.status, c.status);
    EXPECT_EQ(e.first, "Tolvan");
    EXPECT_EQ(e.second, c.second);
  }
  // Closed before the file is read, and read through a separate read-only connection, so the rows
  // found are those on disk and not the events held in memory.
  analytics::Analytics::close();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir / "analytics.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "SELECT status, first, second FROM progression ORDER BY id", -1, &q, nullptr),
      SQLITE_OK);
  std::vector<std::string> rows;
  // SQLite's text pointers are valid only until the next step or finalize, so each row is copied
  // into a string at once.
  while (sqlite3_step(q) == SQLITE_ROW)
    rows.push_back(std::to_string(sqlite3_column_int(q, 0)) + " " +
                   reinterpret_cast<const char*>(sqlite3_column_text(q, 1)) + " " +
                   reinterpret_cast<const char*>(sqlite3_column_text(q, 2)));
  // The statement goes first: sqlite3_close refuses to close a connection that still has an
  // unfinalized one.
  sqlite3_finalize(q);
  sqlite3_close(db);
  // The stored numbers for Start, Complete and Fail are 1, 2 and 3, in the order the events were
  // logged.
  EXPECT_EQ(rows, (Calls{"1 Tolvan GamePlay", "2 Tolvan Level", "3 Tolvan Level"}));
  std::filesystem::remove_all(dir);
}

}  // namespace
