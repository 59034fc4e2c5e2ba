/*
 * Loads and shows the rewarded video and passes its reward to the screen that offered it. start()
 * subscribes to the network's events and requests the first video; ShowAd() records the offering
 * screen and scene, shows the video and requests the next. HandleRewardBasedVideoRewarded() checks
 * that record before it pays. The remaining event handlers only log, except that a failed load
 * also stores a flag.
 */
#include "ads/RewardVideo.h"

#include <sstream>

#include "ads/AdsTypes.h"
#include "ads/RewardReceiver.h"
#include "ads/RewardScenes.h"
#include "platform/ads/AdsSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Settings.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "state/Keys.h"

namespace {

// Show ids are unique over the run, across every controller.
unsigned long long g_nextShowId = 1;

bool offersVideos(std::string_view scene) {
  return scene == rewardscenes::LevelSelection || scene == rewardscenes::GamePlay ||
         scene == rewardscenes::BodyShop;
}

}  // namespace

engine::Ref<RewardVideo> RewardVideo::instance;

void RewardVideo::awake() {
  instance = engine::Ref<RewardVideo>(this);
  if (ID.empty()) ID = engine::Settings::instance().getString("ads.network.rewardedUnit");
}

void RewardVideo::start() {
  auto* networks = world().system<ads::AdsSystem>();
  // Without an ad system rewardBasedVideo stays null: requests then load nothing and ShowAd()
  // takes its "not loaded" branch.
  if (networks == nullptr) return;
  rewardBasedVideo = &networks->mobileAds().rewardBasedVideo();
  engine::Ref<RewardVideo> self(this);
  // The callbacks hold a handle instead of `this` and look it up when the event arrives, so an
  // event for a destroyed controller is dropped.
  auto call = [self](void (RewardVideo::*handler)()) {
    return [self, handler] {
      if (RewardVideo* r = self.get()) (r->*handler)();
    };
  };
  ads::RewardBasedVideoAd& v = *rewardBasedVideo;
  m_subscriptions.push_back(v.loaded.subscribe(call(&RewardVideo::HandleRewardBasedVideoLoaded)));
  m_subscriptions.push_back(v.failedToLoad.subscribe([self](const ads::AdFailedToLoad& a) {
    if (RewardVideo* r = self.get()) r->HandleRewardBasedVideoFailedToLoad(a);
  }));
  m_subscriptions.push_back(v.opened.subscribe(call(&RewardVideo::HandleRewardBasedVideoOpened)));
  m_subscriptions.push_back(v.started.subscribe(call(&RewardVideo::HandleRewardBasedVideoStarted)));
  m_subscriptions.push_back(v.rewarded.subscribe([self](const ads::Reward& reward) {
    if (RewardVideo* r = self.get()) r->HandleRewardBasedVideoRewarded(reward);
  }));
  m_subscriptions.push_back(v.closed.subscribe(call(&RewardVideo::HandleRewardBasedVideoClosed)));
  m_subscriptions.push_back(
      v.leftApplication.subscribe(call(&RewardVideo::HandleRewardBasedVideoLeftApplication)));
  // Requested last, so the loaded or failed event of this first request finds its handlers
  // subscribed.
  RequestRewardBasedVideo();
}

void RewardVideo::onDestroy() {
  m_subscriptions.clear();
  rewardBasedVideo = nullptr;
}

void RewardVideo::RequestRewardBasedVideo() {
  // Copied again at each request, so a changed ID takes effect with the next load.
  adUnitId = ID;
  request = ads::AdRequest::Builder().build();
  if (rewardBasedVideo) rewardBasedVideo->load(request, adUnitId);
}

void RewardVideo::ShowAd() {
  if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
    m_showId = g_nextShowId++;
    m_credited = false;
    // Recorded before show() hands over to the network. A handle is kept, not a pointer, because
    // the screen may be gone when the reward arrives.
    m_offeringScreen = RewardReceiver::liveHandle(world());
    m_offeringScene = world().sceneName();
    rewardBasedVideo->show();
    engine::log::debug("showwadds");
    ck = true;
  } else {
    engine::log::debug("Video is not loaded");
    if (!ck && offersVideos(world().sceneName()))
      if (RewardReceiver* screen = RewardReceiver::live(world())) screen->receiveVideoNotAvailable();
  }
  // Runs after both branches: a show needs a next video, and a miss needs another try.
  RequestRewardBasedVideo();
}

void RewardVideo::HandleRewardBasedVideoRewarded(const ads::Reward& reward) {
  std::ostringstream amount;
  amount << reward.amount;
  engine::log::debug("HandleRewardBasedVideoRewarded event received for " + amount.str() + " " + reward.type);
  // The first payout clears ck and sets m_credited, so a second reward for the same show stops
  // here, as does one that comes before any show.
  if (!ck || m_credited) return;
  const std::string scene = world().sceneName();
  // A video offered in GamePlay whose reward arrives in BodyShop pays nothing, although both
  // scenes offer videos.
  if (!offersVideos(scene) || scene != m_offeringScene) return;
  // The screen that offered this show, only while it is still there.
  RewardReceiver* screen = RewardReceiver::resolve(m_offeringScreen, world());
  if (screen == nullptr) return;
  // Marked as paid before the call, because receiveReward() runs the screen's own code: a ShowAd()
  // from there starts a new show, whose state must not be overwritten afterwards.
  m_credited = true;
  ck = false;
  screen->receiveReward();
}

void RewardVideo::HandleRewardBasedVideoLoaded() {
  engine::log::debug("HandleRewardBasedVideoLoaded event received");
}
void RewardVideo::HandleRewardBasedVideoFailedToLoad(const ads::AdFailedToLoad& args) {
  engine::log::debug("HandleRewardBasedVideoFailedToLoad event received with message: " + args.message);
  // Written to Prefs, so the flag outlives this controller.
  engine::Prefs::setInt(keys::RVFail, 1);
}
void RewardVideo::HandleRewardBasedVideoOpened() {
  engine::log::debug("HandleRewardBasedVideoOpened event received");
}
void RewardVideo::HandleRewardBasedVideoStarted() {
  engine::log::debug("HandleRewardBasedVideoStarted event received");
}
void RewardVideo::HandleRewardBasedVideoClosed() {
  engine::log::debug("HandleRewardBasedVideoClosed event received");
}
void RewardVideo::HandleRewardBasedVideoLeftApplication() {
  engine::log::debug("HandleRewardBasedVideoLeftApplication event received");
}

namespace {
// The strings are the registered names; renaming a C++ member does not change them.
void describe(engine::TypeBuilder<RewardVideo>& t) {
  t.field("ID", &RewardVideo::ID);
  t.method("ShowAd", &RewardVideo::ShowAd);
}
}  // namespace
void registerRewardVideo(engine::TypeRegistry& registry) {
  engine::registerComponent<RewardVideo>(registry, "RewardVideo", describe);
}
