#pragma once
// The built-in second ad network: offline, filling by its LocalAdSettings.
// Once initialised it caches one ad for its placements ("video", the
// default, and "rewardedVideo"); a cached ad is ready after the load time,
// and after each show the next one loads. A failed load retries after a
// while. A show opens the ad panel: the default placement's ad can be closed
// after the countdown, the rewarded placement's video can be skipped or
// watched to its end. Each show's result (failed, skipped, finished) reaches
// its callback once, reported from the network's own thread.

#include <memory>
#include <random>
#include <string>

#include "platform/ads/LocalAdSettings.h"
#include "platform/ads/NetworkThread.h"
#include "platform/ads/VideoAds.h"

namespace engine {
class MainThreadQueue;
}

namespace ads {

class AdPanel;

class LocalVideoAds : public VideoAds {
 public:
  static constexpr const char* kName = "Local video network";
  static constexpr const char* kDefaultPlacement = "video";
  static constexpr const char* kRewardedPlacement = "rewardedVideo";
  // A failed load tries again after this long (or the load time, if longer).
  static constexpr double kRetrySeconds = 5.0;

  LocalVideoAds(std::shared_ptr<engine::MainThreadQueue> queue, AdPanel& panel, LocalAdSettings settings);
  ~LocalVideoAds() override;

  void initialize(const std::string& gameId, bool testMode) override;
  bool isInitialized() const override { return m_initialized; }
  bool isReady(const std::string& placementId = {}) const override;
  void show() override;
  void show(const ShowOptions& options) override;
  void show(const std::string& placementId, const ShowOptions& options) override;

  void advance(double now) { m_thread.advance(now); }
  bool testMode() const { return m_testMode; }

 private:
  void load(double delay);
  void report(std::function<void()> fire);
  static bool knownPlacement(const std::string& placementId);

  NetworkThread m_thread;
  AdPanel& m_panel;
  LocalAdSettings m_settings;
  std::mt19937_64 m_generator;
  std::string m_gameId;
  bool m_initialized = false;
  bool m_testMode = false;
  bool m_ready = false;
  bool m_loading = false;
  // Reports carry this token; it goes with the network.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace ads
