#pragma once
// Rewarded videos of the first ad network, paid out through the screen that
// offered them (RewardReceiver).
//
// Each scene that offers a video has its own controller (`instance` is the
// one created last); none survives its scene. The network's rewarded-video
// object is app-wide and outlives the scenes, so a controller subscribes in
// its start step and its subscriptions end with it: no event reaches the
// controller of a scene that is gone. A video shown by one controller can
// pay only through that controller, to the screen that was live when it
// showed, and at most once: each show has its own id, and the first reward
// reported for it credits it, whatever arrives after (a second reward, the
// close before or after it, a scene change).

#include <string>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdRequest.h"
#include "platform/ads/MobileAds.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class RewardVideo : public engine::Behaviour {
 public:
  static engine::Ref<RewardVideo> instance;

  std::string ID;  // editor; the setting "ads.network.rewardedUnit" when the scene leaves it empty
  std::string adUnitId;
  ads::AdRequest request;
  ads::RewardBasedVideoAd* rewardBasedVideo = nullptr;  // the network's app-wide object, from start on

  void awake() override;
  void start() override;
  void onDestroy() override;

  void ShowAd();
  void RequestRewardBasedVideo();

  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const ads::AdFailedToLoad& args);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoRewarded(const ads::Reward& reward);
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoLeftApplication();

  // A video shown by this controller has not paid its reward yet.
  bool pendingReward() const { return ck; }
  // The id of this controller's last show (0 before any).
  unsigned long long lastShowId() const { return m_showId; }

 private:
  bool ck = false;
  std::vector<ads::Subscription> m_subscriptions;
  unsigned long long m_showId = 0;
  bool m_credited = true;  // the last show has paid (or there was none)
  engine::Ref<engine::Component> m_offeringScreen;
  std::string m_offeringScene;
};
