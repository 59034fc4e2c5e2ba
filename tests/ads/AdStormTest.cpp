// An ad storm: the game's ad code (the ads manager, the rewarded-video controller) on the built-in
// networks with their real threads, given random shows of every kind, watches, skips and scene loads
// while frames run. Each screen is paid at most once for each video watched while it was the live
// screen, never for one offered elsewhere; cash reaches the store at most once a watch; and once the
// storm is over a video watched on each screen that pays still pays exactly once.
//
// scripts/test.sh also runs it under ThreadSanitizer (the BUSGAME_TSAN_TESTS tree), where the
// networks' threads report into the frame while the storm goes on. BUSGAME_AD_STORM_FRAMES sets the
// length (default 20000 frames).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "TestComponents.h"
#include "ads/AdsManagerKiv.h"
#include "ads/RewardReceiver.h"
#include "ads/RewardVideo.h"
#include "platform/ads/AdPanel.h"
#include "platform/ads/AdsSystem.h"
#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Settings.h"
#include "platform/engine/World.h"
#include "platform/ui/UiSystem.h"
#include "state/Keys.h"

namespace adstorm {

// Every reward a storm screen received, by the screen's serial (kept after the screen is gone).
std::map<int, int>& ledger() {
  static std::map<int, int> rewards;
  return rewards;
}
int g_nextSerial = 0;

class StormScreen : public engine::Behaviour, public RewardReceiver {
 public:
  int serial = 0;
  void awake() override {
    serial = ++g_nextSerial;
    RewardReceiver::add(*this);
  }
  void onDestroy() override { RewardReceiver::remove(*this); }
  void receiveReward() override { ++ledger()[serial]; }
  void receiveVideoNotAvailable() override {}
  void showVideoNotPanel() override {}
};

}  // namespace adstorm

TEST_COMPONENT(adstorm::StormScreen, "TestStormScreen", nullptr)

namespace {

using adstorm::StormScreen;
constexpr float kFrame = 1.f / 60;

int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

class AdStorm : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Prefs::openInMemory();
    // The shipped settings: the networks' ids, which the ads manager requests with.
    std::ifstream in(std::string(BUSGAME_SOURCE_DIR) + "/assets/config/default.json");
    engine::Settings::instance().load(nlohmann::json::parse(in));
    ads::LocalAdSettings s;
    s.fill = ads::FillPolicy::rate(0.8);
    s.loadSeconds = 0.2;
    s.interstitialSeconds = 0.3;
    s.videoSeconds = 0.5;
    s.seed = 11;
    world.addSystem(std::make_unique<engine::UiSystem>()).setScreenSize(320, 180);
    system = &world.addSystem(std::make_unique<ads::AdsSystem>(world, s));
  }
  void TearDown() override {
    engine::Settings::instance().clear();
    engine::Prefs::close();
  }

  // A screen of the game as the ad code sees it: the ads manager, the rewarded-video controller and
  // (on the screens that pay) a screen that receives rewards.
  void load(const std::string& scene, bool withScreen) {
    std::string objects = R"([{"name": "Ads", "components": [{"type": "AdsManagerKiv"}]},
                              {"name": "rewardedvideo", "components": [{"type": "RewardVideo"}]})";
    if (withScreen) objects += R"(, {"name": "Screen", "components": [{"type": "TestStormScreen"}]})";
    world.loadSceneFromText(R"({"objects": )" + objects + "]}", scene + ".json");
    world.step(kFrame);
  }
  int liveSerial() {
    engine::Ref<engine::Object> o = world.find("Screen");
    StormScreen* s = o ? o->getComponentPtr<StormScreen>() : nullptr;
    return s != nullptr ? s->serial : 0;
  }
  // Runs frames until the networks have a video ready (a bounded wait).
  bool videoReady() {
    for (int i = 0; i < 600; ++i) {
      if (system->videoAds().isReady() && RewardVideo::instance && !system->panel().showing()) return true;
      world.step(kFrame);
    }
    return false;
  }

  engine::World world;
  ads::AdsSystem* system = nullptr;
  engine::log::Capture quiet{true};
};

TEST_F(AdStorm, EachRewardIsPaidOnceAndOnlyToTheScreenThatWasLive) {
  const int frames = envInt("BUSGAME_AD_STORM_FRAMES", 20000);
  const std::vector<std::string> scenes{"LevelSelection", "BodyShop", "GamePlay", "MainMenu"};
  std::mt19937 random(5);
  auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  std::map<int, int> watchedWhileLive;  // by the serial of the screen live when the video showed
  int watched = 0, skipped = 0, shows = 0, loads = 0, showingSerial = 0;
  load("LevelSelection", true);
  for (int f = 0; f < frames; ++f) {
    ads::AdPanel& panel = system->panel();
    const int roll = below(100);
    if (roll < 3) {
      load(scenes[static_cast<std::size_t>(below(4))], below(5) != 0);
      ++loads;
      continue;
    }
    if (roll < 20 && !panel.showing()) {
      const int serial = liveSerial();
      AdsManagerKiv* manager = AdsManagerKiv::instance.get();
      switch (below(7)) {
        case 0:
          if (manager) manager->ShowVideoUnlockLevels();
          break;
        case 1:
          if (manager) manager->ShowVideoGiveCash();
          break;
        case 2:
          if (manager) manager->ShowVideoSkiThisLevel();
          break;
        case 3:
          if (manager) manager->ShowRewardedAd();
          break;
        case 4:
          if (manager) manager->ShowInterstitial();
          break;
        case 5:
          if (manager) manager->ShowAd();
          break;
        default:
          if (RewardVideo* v = RewardVideo::instance.get()) v->ShowAd();
          break;
      }
      if (panel.showing()) {
        showingSerial = serial;
        ++shows;
      }
    } else if (roll < 35 && panel.showing()) {
      if (below(2) == 0) {
        panel.watchToEnd();
        ++watchedWhileLive[showingSerial];
        ++watched;
      } else {
        panel.closeNow();
        ++skipped;
      }
    }
    world.step(kFrame);
  }
  // The reports still on their way.
  for (int i = 0; i < 120; ++i) world.step(kFrame);

  int paid = 0;
  for (const auto& [serial, rewards] : adstorm::ledger()) {
    paid += rewards;
    EXPECT_LE(rewards, serial != 0 ? watchedWhileLive[serial] : 0)
        << "screen " << serial << " was paid more often than videos were watched while it was live";
  }
  EXPECT_LE(engine::Prefs::getInt(keys::HighScore), 200 * watched) << "cash paid more than once a watch";
  // A storm that showed nothing tested nothing.
  EXPECT_GT(shows, frames / 100);
  EXPECT_GT(watched, 0);
  EXPECT_GT(skipped, 0);

  // After the storm, a video watched where it pays still pays exactly once.
  for (const char* scene : {"LevelSelection", "GamePlay"}) {
    SCOPED_TRACE(scene);
    load(scene, true);
    const int serial = liveSerial();
    ASSERT_TRUE(videoReady());
    if (std::string(scene) == "LevelSelection")
      AdsManagerKiv::instance->ShowVideoUnlockLevels();
    else
      AdsManagerKiv::instance->ShowVideoSkiThisLevel();
    ASSERT_TRUE(system->panel().showing());
    system->panel().watchToEnd();
    for (int i = 0; i < 120; ++i) world.step(kFrame);
    EXPECT_EQ(adstorm::ledger()[serial], 1);
  }
  std::printf("ad storm: %d frames, %d shows, %d watched, %d skipped, %d scene loads, %d rewards paid\n",
              frames, shows, watched, skipped, loads, paid);
}

}  // namespace
