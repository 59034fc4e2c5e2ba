// The built-in local networks, with their real thread: fill policies, the
// load time and failure messages, the ad panel's countdown, skip and watch,
// an ad that stays over a scene change and takes every pointer, and the
// second network's results.

#include <gtest/gtest.h>

#include "platform/ads/AdPanel.h"
#include "platform/ads/AdsSystem.h"
#include "platform/ads/FillPolicy.h"
#include "platform/ads/LocalVideoAds.h"
#include "platform/engine/InputMap.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace {

using ads::FillPolicy;
using Events = std::vector<std::string>;

// One policy text with its expected result. The kind and fraction are compared for valid texts
// alone, so the invalid rows leave them at zero.
struct ParseCase {
  const char* text;
  bool valid;
  FillPolicy::Kind kind;
  double fraction;
  // Found by GoogleTest through its name and argument types; failures then show the quoted text in
  // place of the raw bytes of the struct.
  friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class FillPolicyParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FillPolicyParse, TakesAlwaysNeverOrARateAndNamesWhatIsWrong) {
  const ParseCase& c = GetParam();
  std::string error;
  auto p = FillPolicy::parse(c.text, &error);
  // An assertion that ends the test, since the lines below read the parsed value and an empty
  // optional must not be dereferenced.
  ASSERT_EQ(p.has_value(), c.valid) << error;
  if (c.valid) {
    EXPECT_EQ(p->kind(), c.kind);
    EXPECT_DOUBLE_EQ(p->fraction(), c.fraction);
  } else {
    // The message has to quote the rejected text in single quotes, so a user can see which setting
    // was wrong.
    EXPECT_NE(error.find(std::string("'") + c.text + "'"), std::string::npos) << error;
  }
}

// The number 1 is a rate of 1.0 and not the same kind as the word, although both have the full
// fraction. Numbers outside 0 to 1, nan, trailing characters and a capital letter are all
// rejected.
INSTANTIATE_TEST_SUITE_P(, FillPolicyParse,
                         ::testing::Values(ParseCase{"always", true, FillPolicy::Kind::Always, 1.0},
                                           ParseCase{"never", true, FillPolicy::Kind::Never, 0.0},
                                           ParseCase{"0.25", true, FillPolicy::Kind::Rate, 0.25},
                                           ParseCase{"1", true, FillPolicy::Kind::Rate, 1.0},
                                           ParseCase{"", false, {}, 0}, ParseCase{"1.5", false, {}, 0},
                                           ParseCase{"-0.1", false, {}, 0}, ParseCase{"nan", false, {}, 0},
                                           ParseCase{"0.5x", false, {}, 0},
                                           ParseCase{"Always", false, {}, 0}),
                         [](const auto& info) {
                           // Test names may hold letters, digits and underscores and must be
                           // unique, so other characters become underscores and the index is put
                           // in front: 0.25 at index 2 is named p2_0_25.
                           std::string n = info.param.text;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return "p" + std::to_string(info.index) + "_" + n;
                         });

TEST(FillPolicyTest, ASeededRateRepeatsAndFillsAboutItsShare) {
  // The generator is the caller's and is passed into every draw, which is why the same seed gives
  // the same 400 answers.
  auto draws = [](std::uint64_t seed) {
    std::mt19937_64 g(seed);
    std::vector<bool> out;
    for (int i = 0; i < 400; ++i) out.push_back(FillPolicy::rate(0.3).fills(g));
    return out;
  };
  EXPECT_EQ(draws(7), draws(7));
  EXPECT_NE(draws(7), draws(8));
  auto d = draws(7);
  auto filled = std::count(d.begin(), d.end(), true);
  // A rate of 0.3 over 400 draws gives 120 on average with a spread of about 9, so limits 40 away
  // on either side leave ample room while still catching a badly wrong rate.
  EXPECT_GT(filled, 80);
  EXPECT_LT(filled, 160);
}

class LocalNetworksTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.f / 60;

  // Builds a new world with short, distinct times: 1 second to load, 2 for an interstitial, 3 for
  // a video. The waits in the tests are chosen around these numbers. Calling it again replaces the
  // world, so pointers and ads from the earlier one must no longer be used.
  void make(FillPolicy fill) {
    ads::LocalAdSettings s;
    s.fill = fill;
    s.loadSeconds = 1.0;
    s.interstitialSeconds = 2.0;
    s.videoSeconds = 3.0;
    s.rewardType = "coins";
    s.rewardAmount = 2.5;
    world = std::make_unique<engine::World>();
    ui = &world->addSystem(std::make_unique<engine::UiSystem>());
    system = &world->addSystem(std::make_unique<ads::AdsSystem>(*world, s));
    scene("First");
  }
  // An empty scene: whatever a hit test finds in it was put there by the ad panel.
  void scene(const std::string& name) { world->loadSceneFromText(R"({"objects": []})", name + ".json"); }
  void seconds(double s) {
    // Rounded to the nearest frame, so that a product just under a whole number does not lose one:
    // 0.9 seconds is 54 frames and 1.1 is 66, on either side of the 60 frames of the load time.
    for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) world->step(kFrame);
  }
  ads::AdPanel& panel() { return system->panel(); }
  // Records every event of a first-network ad into `events`.
  std::vector<ads::Subscription> record(ads::AdEvents& e) {
    // All handlers write into the one list, so a test can check the order across different events.
    // The callers hold the returned subscriptions for as long as they compare events.
    std::vector<ads::Subscription> subs;
    subs.push_back(e.loaded.subscribe([this] { events.push_back("loaded"); }));
    subs.push_back(e.failedToLoad.subscribe(
        [this](const ads::AdFailedToLoad& f) { events.push_back("failed: " + f.message); }));
    subs.push_back(e.opening.subscribe([this] { events.push_back("opening"); }));
    subs.push_back(e.closed.subscribe([this] { events.push_back("closed"); }));
    return subs;
  }

  std::unique_ptr<engine::World> world;
  engine::UiSystem* ui = nullptr;
  ads::AdsSystem* system = nullptr;
  Events events;
};

TEST_F(LocalNetworksTest, ALoadReportsAfterItsLoadTimeAndFailsWithAMessage) {
  struct Case {
    FillPolicy fill;
    bool initialise;
    std::string unit;
    const char* report;
  };
  // Failures are expected at the same time as a success, after the load time and not from inside
  // the load call, so callers meet one timing for both.
  for (const Case& c :
       {Case{FillPolicy::always(), true, "unit-1", "loaded"},
        Case{FillPolicy::never(), true, "unit-1", "failed: No fill"},
        Case{FillPolicy::always(), true, "", "failed: Invalid request: the ad unit id is empty"},
        Case{FillPolicy::always(), false, "unit-1",
             "failed: Network not initialized: call initialize with the app id first"}}) {
    SCOPED_TRACE(c.report);
    make(c.fill);
    events.clear();
    if (c.initialise) system->mobileAds().initialize("app-1");
    auto ad = system->mobileAds().createInterstitial(c.unit);
    auto subs = record(ad->events);
    ad->load({});
    seconds(0.9);
    EXPECT_EQ(events, Events{}) << "nothing before the load time";
    EXPECT_FALSE(ad->isLoaded());
    seconds(0.2);
    // Compared as a whole list, so a second report of the same load would fail too.
    EXPECT_EQ(events, Events{c.report});
    EXPECT_EQ(ad->isLoaded(), std::string(c.report) == "loaded");
  }
}

TEST_F(LocalNetworksTest, AnInterstitialClosesOnlyAfterItsCountdownAndStaysOverASceneChange) {
  make(FillPolicy::always());
  system->mobileAds().initialize("app-1");
  auto ad = system->mobileAds().createInterstitial("unit-1");
  auto subs = record(ad->events);
  ad->load({});
  seconds(1.1);
  ad->show();
  EXPECT_FALSE(ad->isLoaded()) << "a shown interstitial is used up";
  EXPECT_TRUE(panel().showing());
  // The opening event is checked after a step, while the panel already shows right after the call.
  world->step(kFrame);
  EXPECT_EQ(events, (Events{"loaded", "opening"}));

  // It takes every pointer: nothing under it can be pressed.
  engine::Object* hit = ui->hitTest(*world, {640.f, 360.f});
  ASSERT_NE(hit, nullptr);
  // The object hit may be any part of the panel, so its root is compared.
  EXPECT_EQ(&hit->root(), panel().panelObject().get());

  scene("Second");
  world->step(kFrame);
  EXPECT_TRUE(panel().showing());
  EXPECT_TRUE(panel().panelObject());
  // Only a few frames of the 2 seconds have passed, so this press must do nothing; the same press
  // after the countdown closes the ad.
  panel().press();
  world->step(kFrame);
  EXPECT_TRUE(panel().showing()) << "not before the countdown";
  seconds(2.0);
  panel().press();
  world->step(kFrame);
  EXPECT_FALSE(panel().showing());
  EXPECT_EQ(events, (Events{"loaded", "opening", "closed"}));
  // One more step before the hit test, to give the closed panel's objects time to go.
  world->step(kFrame);
  EXPECT_EQ(ui->hitTest(*world, {640.f, 360.f}), nullptr) << "the panel is gone";
}

TEST_F(LocalNetworksTest, AnAdOnScreenTakesTheKeysAndReturnClosesItOnceItMay) {
  make(FillPolicy::always());
  system->mobileAds().initialize("app-1");
  auto ad = system->mobileAds().createInterstitial("unit-1");
  ad->load({});
  seconds(1.1);
  ad->show();
  engine::Input& input = world->input();
  const engine::InputMap& actions = world->actions();
  // Two separate sources of the same action, a key and a trigger, so the ad has to hold back both.
  input.setKey("w", true);
  input.setAxis("pad righttrigger", 1.f);
  world->step(kFrame);
  EXPECT_EQ(actions.value(engine::Action::Gas), 0.f) << "no key or trigger reaches the game under the ad";
  input.setKey("return", true);
  world->step(kFrame);
  // Let go before the countdown ends, so that the later press is a new one and not a key still
  // held.
  input.setKey("return", false);
  EXPECT_TRUE(panel().showing()) << "not before the countdown";
  seconds(2.0);
  input.setKey("return", true);
  world->step(kFrame);
  EXPECT_FALSE(panel().showing());
  input.setKey("return", false);
  // Both inputs are still held from before the ad closed. They count as used, so the player does
  // not drive off the moment the ad goes.
  world->step(kFrame);
  EXPECT_EQ(actions.value(engine::Action::Gas), 0.f) << "held through the ad: spent until let go";
  input.setKey("w", false);
  // The trigger is released as well as the key, and a step runs with both up before the key is
  // pressed again; that release is what makes the new press count.
  input.setAxis("pad righttrigger", 0.f);
  world->step(kFrame);
  input.setKey("w", true);
  world->step(kFrame);
  EXPECT_EQ(actions.value(engine::Action::Gas), 1.f) << "pressed anew, the key is the game's again";
}

TEST_F(LocalNetworksTest, ARewardedVideoSkippedPaysNothingAndWatchedToItsEndReportsItsReward) {
  make(FillPolicy::always());
  system->mobileAds().initialize("app-1");
  ads::RewardBasedVideoAd& video = system->mobileAds().rewardBasedVideo();
  std::vector<ads::Subscription> subs;
  subs.push_back(video.opened.subscribe([this] { events.push_back("opened"); }));
  subs.push_back(video.started.subscribe([this] { events.push_back("started"); }));
  // The amount is written with six decimals by std::to_string, which is why 2.5 is expected as
  // 2.500000.
  subs.push_back(video.rewarded.subscribe([this](const ads::Reward& r) {
    events.push_back("rewarded " + r.type + " " + std::to_string(r.amount));
  }));
  subs.push_back(video.closed.subscribe([this] { events.push_back("closed"); }));

  for (bool watch : {false, true}) {
    SCOPED_TRACE(watch ? "watched" : "skipped");
    events.clear();
    // Loaded again in each round on the same video object, as a show uses up what was loaded.
    video.load({}, "rewarded-1");
    seconds(1.1);
    ASSERT_TRUE(video.isLoaded());
    video.show();
    seconds(1.0);
    if (watch) {
      // Brings the time to 3.1 of the video's 3 seconds. The skipped round presses after 1 second,
      // so the same press means skipping there and closing here.
      seconds(2.1);
      EXPECT_TRUE(panel().showing()) << "a watched video waits to be closed";
    }
    panel().press();
    world->step(kFrame);
    EXPECT_FALSE(panel().showing());
    Events expected{"opened", "started"};
    // The reward comes before the closing event, so a listener to the latter already knows whether
    // the video paid.
    if (watch) expected.push_back("rewarded coins 2.500000");
    expected.push_back("closed");
    EXPECT_EQ(events, expected);
  }
}

TEST_F(LocalNetworksTest, TheSecondNetworkReportsEachShowsResultOnceAndLoadsTheNext) {
  make(FillPolicy::always());
  ads::VideoAds& video = system->videoAds();
  std::vector<ads::ShowResult> results;
  // Each show hands over this callback, and the list keeps the results in order. A result reported
  // twice would make it too long.
  ads::ShowOptions options{[&](ads::ShowResult r) { results.push_back(r); }};

  video.show(ads::LocalVideoAds::kRewardedPlacement, options);
  world->step(kFrame);
  // A show before initialisation still answers, with a failure after the next step, so a caller
  // waiting for the result is not left hanging.
  EXPECT_EQ(results, std::vector<ads::ShowResult>{ads::ShowResult::Failed}) << "not initialised";
  EXPECT_FALSE(panel().showing());

  // This network starts loading when it is initialised; no load call is made here, unlike with the
  // first one.
  video.initialize("game-1", true);
  EXPECT_FALSE(video.isReady());
  seconds(1.1);
  EXPECT_TRUE(video.isReady());
  EXPECT_TRUE(video.isReady(""));
  EXPECT_TRUE(video.isReady(ads::LocalVideoAds::kRewardedPlacement));
  EXPECT_FALSE(video.isReady("noSuchPlacement"));

  // Drops the failure from before initialisation, so the final list holds the results of the two
  // real shows.
  results.clear();
  video.show(ads::LocalVideoAds::kRewardedPlacement, options);
  EXPECT_FALSE(video.isReady()) << "the shown ad is used";
  panel().closeNow();
  world->step(kFrame);
  // The next ad loads by itself after the last one closes and takes the usual second. Without this
  // wait the second show would have nothing ready.
  seconds(1.1);
  video.show(ads::LocalVideoAds::kRewardedPlacement, options);
  panel().watchToEnd();
  world->step(kFrame);
  seconds(1.1);
  EXPECT_EQ(results, (std::vector<ads::ShowResult>{ads::ShowResult::Skipped, ads::ShowResult::Finished}));
  EXPECT_TRUE(video.isReady()) << "the next ad loaded";
}

TEST_F(LocalNetworksTest, ANetworkThatNeverFillsIsNeverReady) {
  make(FillPolicy::never());
  system->videoAds().initialize("game-1", false);
  // Twelve times the load time, which leaves room for further attempts: none of them may end in a
  // ready ad.
  seconds(12);
  EXPECT_FALSE(system->videoAds().isReady());
}

TEST_F(LocalNetworksTest, ABannerIsAStripAtTheTopEdgeThatHidesAndGoes) {
  make(FillPolicy::always());
  ui->setScreenSize(1280, 720);
  system->mobileAds().initialize("app-1");
  // The test holds the banner while the panel holds the strip on screen. The strip is addressed by
  // number, and the first banner of this new system is number 1.
  auto banner =
      system->mobileAds().createBanner("banner-1", ads::AdSize::standardBanner(), ads::AdPosition::Top);
  banner->load({});
  seconds(1.1);
  // Loading alone puts the banner up; show is needed only after it was hidden.
  ASSERT_TRUE(panel().bannerShowing(1));
  // A reference that can be tested after its object is destroyed, as the last check does; a plain
  // pointer could not tell.
  engine::Ref<engine::Object> strip = panel().bannerObject(1);
  engine::UiRect r = strip->getComponentPtr<engine::RectTransform>()->rect();
  // The layout is made for a height of 1080, so on a screen 720 high every size is two thirds: a
  // strip of 90 units would be 60 pixels.
  const float scale = 720.f / 1080.f;
  EXPECT_NEAR(r.y, 0.f, 0.5f);
  EXPECT_NEAR(r.height, ads::AdPanel::kBannerHeight * scale, 0.5f);
  EXPECT_NEAR(r.x + r.width / 2, 640.f, 0.5f);
  banner->hide();
  EXPECT_FALSE(panel().bannerShowing(1));
  banner->show();
  EXPECT_TRUE(panel().bannerShowing(1));
  scene("Second");
  EXPECT_TRUE(panel().bannerShowing(1)) << "a banner stays over scene changes";
  // Giving up the banner is what removes its strip, with a step in between for the object to be
  // destroyed.
  banner.reset();
  world->step(kFrame);
  EXPECT_FALSE(strip);
}

}  // namespace
