/*
 * Writes the game's load, show, hide and destroy requests as lines of text into one shared log.
 * Showing an interstitial or a rewarded video uses it up, while loading never makes one ready;
 * that is left to the test. Installing the fakes gives the ads system ownership and keeps plain
 * pointers, through which a test sets readiness and reports results.
 */
#include "FakeNetworks.h"

#include <algorithm>

#include "platform/engine/World.h"

namespace adstest {

// Matches whole lines: "rewarded.load" alone does not count a line that goes on with a unit id.
std::size_t FakeLog::count(const std::string& call) const {
  return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}

void FakeInterstitial::load(const ads::AdRequest& r) {
  lastRequest = r;
  m_log.calls.push_back("interstitial.load " + unit);
}
void FakeInterstitial::show() {
  m_log.calls.push_back("interstitial.show");
  loaded = false;
}
void FakeInterstitial::destroy() {
  destroyed = true;
  m_log.calls.push_back("interstitial.destroy");
}

void FakeBanner::load(const ads::AdRequest&) { m_log.calls.push_back("banner.load " + unit); }
void FakeBanner::show() { m_log.calls.push_back("banner.show"); }
void FakeBanner::hide() { m_log.calls.push_back("banner.hide"); }
void FakeBanner::destroy() { m_log.calls.push_back("banner.destroy"); }

void FakeRewardBasedVideo::load(const ads::AdRequest&, const std::string& adUnitId) {
  m_log.calls.push_back("rewarded.load " + adUnitId);
}
void FakeRewardBasedVideo::show() {
  m_log.calls.push_back("rewarded.show");
  hasVideo = false;
}

void FakeMobileAds::initialize(const std::string& appId) { m_log.calls.push_back("initialize " + appId); }

std::unique_ptr<ads::InterstitialAd> FakeMobileAds::createInterstitial(const std::string& adUnitId) {
  auto ad = std::make_unique<FakeInterstitial>(m_log, adUnitId);
  // The flag is not reset here, so it holds for later interstitials until a test changes it.
  ad->loaded = nextInterstitialLoaded;
  // Not owned: the entry stays listed after the caller frees the ad, so use it only while that ad
  // lives.
  interstitials.push_back(ad.get());
  return ad;
}

std::unique_ptr<ads::BannerView> FakeMobileAds::createBanner(const std::string& adUnitId, ads::AdSize,
                                                             ads::AdPosition) {
  auto ad = std::make_unique<FakeBanner>(m_log, adUnitId);
  banners.push_back(ad.get());
  return ad;
}

void FakeVideoAds::initialize(const std::string& id, bool test) {
  initialized = true;
  gameId = id;
  testMode = test;
  m_log.calls.push_back("video.initialize " + id);
}
void FakeVideoAds::show() {
  // Drops the callback of an earlier show, so a later report cannot run it.
  lastOptions = {};
  m_log.calls.push_back("video.show");
}
void FakeVideoAds::show(const ads::ShowOptions& options) {
  lastOptions = options;
  m_log.calls.push_back("video.show with result");
}
void FakeVideoAds::show(const std::string& placementId, const ads::ShowOptions& options) {
  lastOptions = options;
  m_log.calls.push_back("video.show " + placementId);
}
void FakeVideoAds::report(ads::ShowResult result) const {
  // The callback is kept, so reporting twice runs it twice, which is how tests check for a single
  // payment.
  if (lastOptions.resultCallback) lastOptions.resultCallback(result);
}

void FakeNetworks::install(engine::World& world) {
  // The lambda holds this object's address and both fakes refer to its log, so it must outlive
  // their use.
  world.addSystem(std::make_unique<ads::AdsSystem>(world, [this](ads::AdPanel&) {
    auto m = std::make_unique<FakeMobileAds>(log);
    auto v = std::make_unique<FakeVideoAds>(log);
    mobile = m.get();
    video = v.get();
    return std::pair<std::unique_ptr<ads::MobileAds>, std::unique_ptr<ads::VideoAds>>(std::move(m),
                                                                                      std::move(v));
  }));
}

}  // namespace adstest
