#pragma once
// Synchronous stand-ins for the two ad networks: they load nothing on their
// own and fire nothing by themselves. A test sets what is loaded or ready,
// reads what the game asked for, and fires the events and show results
// itself, on the test's (main) thread, so every case is deterministic.

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdsSystem.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/VideoAds.h"

namespace adstest {

struct FakeLog {
  // Every call the game made, in order: "interstitial.load test-interstitial",
  // "interstitial.show", "video.show rewardedVideo", "banner.hide" ...
  std::vector<std::string> calls;
  std::size_t count(const std::string& call) const;
};

class FakeInterstitial : public ads::InterstitialAd {
 public:
  FakeInterstitial(FakeLog& log, std::string unit) : unit(std::move(unit)), m_log(log) {}
  void load(const ads::AdRequest& r) override;
  bool isLoaded() const override { return loaded && !destroyed; }
  void show() override;
  void destroy() override;
  std::string unit;
  ads::AdRequest lastRequest;
  bool loaded = false;
  bool destroyed = false;

 private:
  FakeLog& m_log;
};

class FakeBanner : public ads::BannerView {
 public:
  FakeBanner(FakeLog& log, std::string unit) : unit(std::move(unit)), m_log(log) {}
  void load(const ads::AdRequest&) override;
  void show() override;
  void hide() override;
  void destroy() override;
  std::string unit;

 private:
  FakeLog& m_log;
};

class FakeRewardBasedVideo : public ads::RewardBasedVideoAd {
 public:
  explicit FakeRewardBasedVideo(FakeLog& log) : m_log(log) {}
  void load(const ads::AdRequest&, const std::string& adUnitId) override;
  bool isLoaded() const override { return hasVideo; }
  void show() override;
  bool hasVideo = false;  // what isLoaded() says

 private:
  FakeLog& m_log;
};

class FakeMobileAds : public ads::MobileAds {
 public:
  explicit FakeMobileAds(FakeLog& log) : m_log(log), video(log) {}
  void initialize(const std::string& appId) override;
  std::unique_ptr<ads::InterstitialAd> createInterstitial(const std::string& adUnitId) override;
  std::unique_ptr<ads::BannerView> createBanner(const std::string& adUnitId, ads::AdSize,
                                                ads::AdPosition) override;
  ads::RewardBasedVideoAd& rewardBasedVideo() override { return video; }
  // Every interstitial made so far; the last is the manager's current one.
  std::vector<FakeInterstitial*> interstitials;
  std::vector<FakeBanner*> banners;
  // What the next interstitial says when asked whether it is loaded.
  bool nextInterstitialLoaded = false;

 private:
  FakeLog& m_log;

 public:
  FakeRewardBasedVideo video;
};

class FakeVideoAds : public ads::VideoAds {
 public:
  explicit FakeVideoAds(FakeLog& log) : m_log(log) {}
  void initialize(const std::string& gameId, bool testMode) override;
  bool isInitialized() const override { return initialized; }
  bool isReady(const std::string& placementId = {}) const override { return ready; }
  void show() override;
  void show(const ads::ShowOptions& options) override;
  void show(const std::string& placementId, const ads::ShowOptions& options) override;
  // Runs the last show's callback as the network would, once a test asks.
  void report(ads::ShowResult result) const;
  bool initialized = false;
  bool ready = false;
  std::string gameId;
  bool testMode = false;
  ads::ShowOptions lastOptions;

 private:
  FakeLog& m_log;
};

struct FakeNetworks {
  FakeLog log;
  FakeMobileAds* mobile = nullptr;
  FakeVideoAds* video = nullptr;
  // Adds an ads::AdsSystem with the fakes to `world`.
  void install(engine::World& world);
};

}  // namespace adstest
