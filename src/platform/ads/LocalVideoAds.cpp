/*
 * Keeps at most one ad cached and shares it among the placements. initialize starts the first
 * load; a load's report marks the ad ready or starts another try, and closing a shown ad loads the
 * next. The outcome of a show goes through the network's thread object to the caller's callback,
 * even when the show fails at once.
 */
#include "platform/ads/LocalVideoAds.h"

#include <algorithm>

#include "platform/ads/AdPanel.h"
#include "platform/engine/Log.h"

namespace ads {

LocalVideoAds::LocalVideoAds(std::shared_ptr<engine::MainThreadQueue> queue, AdPanel& panel,
                             LocalAdSettings settings)
    : m_thread(std::move(queue)),
      m_panel(panel),
      m_settings(std::move(settings)),
      m_generator(m_settings.seed ^ 0x766964656fULL) {}

LocalVideoAds::~LocalVideoAds() = default;

void LocalVideoAds::initialize(const std::string& gameId, bool testMode) {
  // Only the first successful call counts; an empty id sets nothing, so a later call can still
  // start the network.
  if (m_initialized) return;
  if (gameId.empty()) {
    engine::log::warning(
        "video ads: initialise needs the game id (ads.videoNetwork.gameId); no videos this run");
    return;
  }
  m_gameId = gameId;
  m_testMode = testMode;
  m_initialized = true;
  load(m_settings.loadSeconds);
}

bool LocalVideoAds::knownPlacement(const std::string& id) {
  // An empty id stands for the default placement.
  return id.empty() || id == kDefaultPlacement || id == kRewardedPlacement;
}

bool LocalVideoAds::isReady(const std::string& placementId) const {
  return m_initialized && m_ready && knownPlacement(placementId);
}

void LocalVideoAds::report(std::function<void()> fire) {
  std::weak_ptr<int> alive = m_alive;
  m_thread.schedule(m_thread.now(), [alive, fire = std::move(fire)] {
    if (!alive.expired()) fire();
  });
}

void LocalVideoAds::load(double delay) {
  if (m_loading || m_ready) return;
  m_loading = true;
  bool fills = m_settings.fill.fills(m_generator);  // drawn on the main thread, in order
  std::weak_ptr<int> alive = m_alive;
  m_thread.schedule(m_thread.now() + delay, [this, alive, fills] {
    if (alive.expired()) return;
    // Must be cleared before the retry below, or load() would return at its first check and the
    // retries would end.
    m_loading = false;
    if (fills) {
      m_ready = true;
    } else {
      // With a load time of 1 s the next try reports after 5 s; with 8 s, after 8 s.
      load(std::max(kRetrySeconds, m_settings.loadSeconds));
    }
  });
}

void LocalVideoAds::show() { show(std::string(), ShowOptions{}); }

void LocalVideoAds::show(const ShowOptions& options) { show(std::string(), options); }

void LocalVideoAds::show(const std::string& placementId, const ShowOptions& options) {
  // Copied because the caller's options may be gone by the time the ad closes.
  auto callback = options.resultCallback;
  auto result = [this, callback](ShowResult r) {
    if (callback) report([callback, r] { callback(r); });
  };
  if (!isReady(placementId)) {
    result(ShowResult::Failed);
    return;
  }
  const bool rewarded = placementId == kRewardedPlacement;
  AdPanel::Content content;
  content.kind = AdPanel::Kind::Video;
  content.network = kName;
  content.unit = (placementId.empty() ? std::string(kDefaultPlacement) : placementId) + "  |  " + m_gameId;
  content.seconds = rewarded ? m_settings.videoSeconds : m_settings.interstitialSeconds;
  content.skippable = true;
  AdPanel::Listener listener;
  std::weak_ptr<int> alive = m_alive;
  listener.closed = [this, alive, result](bool complete) {
    if (alive.expired()) return;
    result(complete ? ShowResult::Finished : ShowResult::Skipped);
    load(m_settings.loadSeconds);
  };
  // A refused show leaves m_ready set, so the cached ad is kept for the next one.
  if (!m_panel.open(std::move(content), std::move(listener))) {
    result(ShowResult::Failed);
    return;
  }
  // Has to be false before the ad closes, since load() does nothing while an ad is ready.
  m_ready = false;
}

}  // namespace ads
