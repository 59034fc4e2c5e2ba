#pragma once
// The built-in first ad network: offline, filling by its LocalAdSettings.
// A load reports loaded (or failed, with a message) after the load time; a
// shown interstitial or rewarded video opens the ad panel; a loaded banner
// shows as a strip at its edge. Every event is reported from the network's
// own thread (NetworkThread) and fires on the main thread at the frame's
// fixed point. Reports for an ad object that was destroyed meanwhile, or for
// a load that a newer load replaced, are dropped.

#include <memory>
#include <random>
#include <string>

#include "platform/ads/LocalAdSettings.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/NetworkThread.h"

namespace engine {
class MainThreadQueue;
}

namespace ads {

class AdPanel;

class LocalMobileAds : public MobileAds {
 public:
  static constexpr const char* kName = "Local ad network";

  LocalMobileAds(std::shared_ptr<engine::MainThreadQueue> queue, AdPanel& panel,
                 const LocalAdSettings& settings);
  ~LocalMobileAds() override;

  void initialize(const std::string& appId) override;
  std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
  std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                           AdPosition position) override;
  RewardBasedVideoAd& rewardBasedVideo() override;

  // Once a frame, from the ads system.
  void advance(double now) { m_thread.advance(now); }
  const std::string& appId() const { return m_appId; }

  // What the local ad objects share. Main thread only.
  struct Context {
    NetworkThread& thread;
    AdPanel& panel;
    LocalAdSettings settings;
    std::mt19937_64 generator;
    std::string appId;
    bool initialized = false;
    int nextBannerId = 1;
    // Decides a load now: empty when it fills, else the failure message.
    std::string decideLoad(const std::string& adUnitId);
  };

 private:
  NetworkThread m_thread;
  Context m_context;
  std::string m_appId;
  std::unique_ptr<RewardBasedVideoAd> m_rewardBasedVideo;
};

}  // namespace ads
