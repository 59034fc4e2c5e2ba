#pragma once
// The one ads manager of the run: interstitials at screen changes and level
// ends, the alternating pause ad, the banner, the second network's rewarded
// videos with their payouts, and progression events for analytics.
//
// The first one created moves its object into the set kept across scene
// loads and is `instance` for the whole run; a copy that a later scene
// brings is removed at once, so `counter`, the interstitial and the banner
// carry over from scene to scene. Identifiers come from the settings
// ("ads.network.*", "ads.videoNetwork.*"), never from code. The networks are
// those of the world's ads::AdsSystem; in a world without one every call
// does nothing.
//
// Payouts: every show of a rewarded video has its own id and is credited at
// most once, whatever the network reports; it pays only to the screen that
// offered it (RewardReceiver), while that screen still exists in the loaded
// scene. All handlers run on the main thread (the networks report through
// the World's main-thread queue).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/RewardReceiver.h"
#include "platform/ads/AdEvent.h"
#include "platform/ads/AdRequest.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/VideoAds.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace ads {
class AdsSystem;
}

class AdsManagerKiv : public engine::Behaviour {
 public:
  using ProgressionStatus = analytics::ProgressionStatus;
  using ShowResult = ads::ShowResult;

  enum class Mode { Live = 0, Test = 1 };
  // The makers' test phones; their device ids are the settings
  // "ads.network.testDevices[0..4]", any other value the placeholder.
  enum class TestingDevice { TestPhone1 = 0, TestPhone2 = 1, TestPhone3 = 2, TestPhone4 = 3, TestPhone5 = 4 };

  static engine::Ref<AdsManagerKiv> instance;
  // The run's manager for a screen that shows an ad, or null: a run started
  // past the splash has none. Null comes with one line naming what the
  // caller skips ("interstitial"), and the caller goes on with the rest of
  // its step (docs/architecture.md, "Reaching a manager that may be absent").
  static AdsManagerKiv* live(const char* skipped);

  // Fields, in declared order.
  std::unique_ptr<ads::BannerView> bannerView;
  std::unique_ptr<ads::InterstitialAd> interstitial;
  int counter = 0;
  Mode gameMode = Mode::Live;
  TestingDevice device = TestingDevice::TestPhone1;  // editor
  bool isTestMode = false;
  std::string androidNorraAppId, androidNorraBanner, androidNorraInterstitial;
  std::string iosNorraAppId, iosNorraBanner, iosNorraInterstitial;
  std::string androidNorraTestAppId, androidNorraTestBanner, androidNorraTestInterstitial;
  std::string iosNorraTestAppId, iosNorraTestBanner, iosNorraTestInterstitial;
  std::string androidKelvoId, iosKelvoId;
  bool KelvoTestAdCheck = false;
  std::string appId, adUnitIdBanner, adUnitIdInterstitial;
  std::string deviceID;

  void awake() override;
  void start() override;
  void onDestroy() override;

  ads::AdRequest CreateAdRequest();
  void RequestInterstitial();
  void RequestBanner();
  void ShowBanner();
  void HideBanner();
  void DesroyBanner();
  void ShowInterstitial();
  void RequestKelvoAd();
  void ShowKelvoAd();
  void ShowAd();
  void SetUpTestIds();
  void SetTestDeviceID();

  void ShowVideoUnlockLevels();
  void ShowVideoGiveCash();
  // Whether ShowVideoGiveCash would show a video now (the paint shop offers it).
  bool cashVideoReady() const;
  void ShowVideoSkiThisLevel();
  void ShowRewardedAd();
  void ResultUnlockLevels(ShowResult result);
  void ResultAddCoins(ShowResult result);
  void ResultSkipThisLevel(ShowResult result);
  void HandleShowResult(ShowResult result);

  void HandleAdLoaded();
  void HandleAdFailedToLoad(const ads::AdFailedToLoad& args);
  void HandleAdOpened();
  void HandleAdClosed();
  void HandleAdLeftApplication();
  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const ads::AdFailedToLoad& args);
  void HandleInterstitialOpened();
  void HandleInterstitialClosed();
  void HandleInterstitialLeftApplication();

  // Logs "Prog:: <Status>:<second>" and records the event.
  static void LogProgressionEvent(ProgressionStatus status, const std::string& first,
                                  const std::string& second);

  // A copy that found the run's manager already there (removed at the end of this frame).
  bool duplicate() const { return m_duplicate; }

 private:
  using ResultOperation = void (AdsManagerKiv::*)(ShowResult);
  ads::AdsSystem* networks() const;
  // Shows the rewarded placement with a result callback that reaches `operation` once.
  void showRewardedVideo(const std::string& placement, ResultOperation operation);
  // The screen that offered the show whose result runs now, while it is
  // still the loaded scene's and that scene is `sceneName`; else null.
  RewardReceiver* offeringScreen(std::string_view sceneName) const;
  void subscribe(ads::AdEvents& events, bool banner);

  bool m_duplicate = false;
  std::vector<ads::Subscription> m_interstitialSubscriptions;
  std::vector<ads::Subscription> m_bannerSubscriptions;
  // Rewarded shows of the second network whose result has not come yet, by
  // show id: the screen that offered each one and its scene.
  struct Offer {
    engine::Ref<engine::Component> screen;
    std::string scene;
  };
  std::map<unsigned long long, Offer> m_pendingShows;
  unsigned long long m_nextShowId = 1;
  unsigned long long m_showInResult = 0;  // the show whose result operation runs now
};
