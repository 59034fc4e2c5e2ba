#pragma once
// The first ad network, as the game uses it: initialise with an app id;
// interstitials and banners made per unit id, each with five events; the one
// app-wide rewarded-video object with seven. Every event fires on the main
// thread, at the frame's fixed point (see AdEvent.h); calls are main thread
// only. An ad object made by the network is owned by the caller; destroying
// it (or calling destroy()) ends its events, even those already reported.

#include <memory>
#include <string>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdRequest.h"

namespace ads {

struct AdFailedToLoad {
  std::string message;
};

// The reward of a watched video: a type ("coins") and an amount.
struct Reward {
  std::string type;
  double amount = 0.0;
};

// The events every full-screen or banner ad of the first network reports.
struct AdEvents {
  AdEvent<> loaded;
  AdEvent<AdFailedToLoad> failedToLoad;
  AdEvent<> opening;
  AdEvent<> closed;
  AdEvent<> leavingApplication;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  AdEvents events;
  virtual void load(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  // Shows it full screen when loaded; does nothing otherwise. A shown
  // interstitial is used up: it is not loaded again until load().
  virtual void show() = 0;
  virtual void destroy() = 0;
};

// The network's standard banner, in reference pixels of a phone screen.
struct AdSize {
  int width = 320;
  int height = 50;
  static AdSize standardBanner() { return {320, 50}; }
};

enum class AdPosition { Top = 0, Bottom = 1 };

class BannerView {
 public:
  virtual ~BannerView() = default;
  AdEvents events;
  // Shown as soon as it has loaded, until hide().
  virtual void load(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void destroy() = 0;
};

// The one rewarded-video object of the app; it outlives every scene.
class RewardBasedVideoAd {
 public:
  virtual ~RewardBasedVideoAd() = default;
  AdEvent<> loaded;
  AdEvent<AdFailedToLoad> failedToLoad;
  AdEvent<> opened;
  AdEvent<> started;
  AdEvent<Reward> rewarded;
  AdEvent<> closed;
  AdEvent<> leftApplication;
  virtual void load(const AdRequest& request, const std::string& adUnitId) = 0;
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;
};

class MobileAds {
 public:
  virtual ~MobileAds() = default;
  virtual void initialize(const std::string& appId) = 0;
  virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
  virtual std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                                   AdPosition position) = 0;
  virtual RewardBasedVideoAd& rewardBasedVideo() = 0;
};

}  // namespace ads
