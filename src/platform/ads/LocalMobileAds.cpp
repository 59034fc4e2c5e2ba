/*
 * Simulates interstitials, banners and a rewarded video without a server. A load settles its
 * outcome at once through the shared Context, then schedules a report on the network's thread
 * object, which sets the ad's state and fires its event once the load time has passed. Showing a
 * full-screen ad opens the panel, and the panel's callbacks go back through the same thread object
 * before they become events. The ads hold a reference to the Context, so the network must outlive
 * them, and a load made before initialize reports a failure.
 */
#include "platform/ads/LocalMobileAds.h"

#include "platform/ads/AdPanel.h"

namespace ads {
namespace {

// Each report carries a weak token of its ad: a destroyed ad, or a load
// replaced by a newer one, drops it.
using Token = std::shared_ptr<int>;

// One load pays for one show. m_alive lasts until destroy() or the end of the object and guards
// the reports of a show; m_load belongs to the newest load alone.
class LocalInterstitial : public InterstitialAd {
 public:
  LocalInterstitial(LocalMobileAds::Context& context, std::string unit)
      : m_context(context), m_unit(std::move(unit)) {}

  void load(const AdRequest&) override {
    if (!m_alive) return;
    m_loaded = false;
    // Replacing the token expires the weak copy in an earlier pending report. With a load time of
    // 1 s, loads at 0 and 0.4 leave the report due at 1.0 silent, and only the one due at 1.4
    // fires.
    m_load = std::make_shared<int>(0);
    std::string failure = m_context.decideLoad(m_unit);
    std::weak_ptr<int> load = m_load;
    m_context.thread.schedule(m_context.thread.now() + m_context.settings.loadSeconds, [this, load, failure] {
      if (load.expired()) return;
      if (failure.empty()) {
        m_loaded = true;
        events.loaded.fire();
      } else {
        events.failedToLoad.fire(AdFailedToLoad{failure});
      }
    });
  }
  bool isLoaded() const override { return m_alive && m_loaded; }
  void show() override {
    if (!isLoaded()) return;
    AdPanel::Content content;
    content.kind = AdPanel::Kind::Interstitial;
    content.network = LocalMobileAds::kName;
    content.unit = m_unit;
    content.seconds = m_context.settings.interstitialSeconds;
    std::weak_ptr<int> alive = m_alive;
    AdPanel::Listener listener;
    // The token is checked before report() is called, because that call already needs the object.
    // report() checks again when the event is due, as the ad may be destroyed in between.
    listener.closed = [this, alive](bool) {
      if (!alive.expired()) report(alive, [this] { events.closed.fire(); });
    };
    // If the panel refuses, the ad stays loaded and show() can be tried again.
    if (!m_context.panel.open(std::move(content), std::move(listener))) return;
    m_loaded = false;  // used up
    report(alive, [this] { events.opening.fire(); });
  }
  void destroy() override {
    m_alive.reset();
    m_load.reset();
    m_loaded = false;
  }

 private:
  // Touches `this` only while the ad still exists: the panel may close after it is gone.
  void report(const std::weak_ptr<int>& alive, std::function<void()> fire) {
    if (alive.expired()) return;
    // Due at the clock's present time, so it goes out with the next advance() and the event never
    // fires inside the caller's own show().
    m_context.thread.schedule(m_context.thread.now(), [alive, fire = std::move(fire)] {
      if (!alive.expired()) fire();
    });
  }

  LocalMobileAds::Context& m_context;
  std::string m_unit;
  Token m_alive = std::make_shared<int>(0);
  Token m_load;
  bool m_loaded = false;
};

// The strip needs both m_loaded and m_visible, and whichever turns true last places it. The panel
// knows the strip by m_id, so the destructor has to remove it there; expiring the tokens would
// only silence the reports.
class LocalBanner : public BannerView {
 public:
  LocalBanner(LocalMobileAds::Context& context, std::string unit, AdPosition position)
      : m_context(context), m_unit(std::move(unit)), m_position(position), m_id(context.nextBannerId++) {}
  ~LocalBanner() override { destroy(); }

  void load(const AdRequest&) override {
    if (!m_alive) return;
    // Unlike an interstitial, a banner keeps m_loaded during a reload, so if the new load fails
    // the earlier banner still counts as loaded.
    m_load = std::make_shared<int>(0);
    std::string failure = m_context.decideLoad(m_unit);
    std::weak_ptr<int> load = m_load;
    m_context.thread.schedule(m_context.thread.now() + m_context.settings.loadSeconds, [this, load, failure] {
      if (load.expired()) return;
      if (!failure.empty()) {
        events.failedToLoad.fire(AdFailedToLoad{failure});
        return;
      }
      m_loaded = true;
      if (m_visible) place();
      events.loaded.fire();
    });
  }
  void show() override {
    if (!m_alive) return;
    m_visible = true;
    if (m_loaded) place();
  }
  void hide() override {
    m_visible = false;
    m_context.panel.hideBanner(m_id);
  }
  void destroy() override {
    // Makes a second call harmless: the destructor runs this again after an explicit destroy().
    if (!m_alive) return;
    m_alive.reset();
    m_load.reset();
    m_loaded = false;
    m_context.panel.removeBanner(m_id);
  }

 private:
  void place() {
    m_context.panel.showBanner(m_id, "Sample banner  \u00b7  " + m_unit, m_position == AdPosition::Top);
  }

  LocalMobileAds::Context& m_context;
  std::string m_unit;
  AdPosition m_position;
  int m_id;
  Token m_alive = std::make_shared<int>(0);
  Token m_load;
  bool m_loaded = false;
  bool m_visible = true;  // a loaded banner shows until hidden
};

// One object serves load after load. m_load doubles as the mark of a load under way, so it is held
// from the request until its report runs.
class LocalRewardBasedVideo : public RewardBasedVideoAd {
 public:
  explicit LocalRewardBasedVideo(LocalMobileAds::Context& context) : m_context(context) {}

  void load(const AdRequest&, const std::string& adUnitId) override {
    // A load while one is under way keeps that one, as the network does.
    if (m_load || m_loaded) return;
    m_load = std::make_shared<int>(0);
    // Kept for show(), which is given no unit id.
    m_unit = adUnitId;
    std::string failure = m_context.decideLoad(adUnitId);
    std::weak_ptr<int> load = m_load;
    m_context.thread.schedule(m_context.thread.now() + m_context.settings.loadSeconds, [this, load, failure] {
      if (load.expired()) return;
      // Cleared before the event fires, so a failedToLoad handler can call load() again at once
      // instead of being turned away by the check at its top.
      m_load.reset();
      if (failure.empty()) {
        m_loaded = true;
        loaded.fire();
      } else {
        failedToLoad.fire(AdFailedToLoad{failure});
      }
    });
  }
  bool isLoaded() const override { return m_loaded; }
  void show() override {
    if (!m_loaded) return;
    const LocalAdSettings& s = m_context.settings;
    AdPanel::Content content;
    content.kind = AdPanel::Kind::Video;
    content.network = LocalMobileAds::kName;
    content.unit = m_unit;
    content.seconds = s.videoSeconds;
    content.skippable = true;
    content.reward = amountText(s.rewardAmount) + " " + s.rewardType;
    // Copied into the listener, so the amount paid is the one set when the video was opened.
    Reward reward{s.rewardType, s.rewardAmount};
    AdPanel::Listener listener;
    listener.completed = [this, reward] { report([this, reward] { rewarded.fire(reward); }); };
    listener.closed = [this](bool) { report([this] { closed.fire(); }); };
    if (!m_context.panel.open(std::move(content), std::move(listener))) return;
    m_loaded = false;
    // Both are due at the same time and keep the order they were scheduled in, so opened comes
    // before started.
    report([this] { opened.fire(); });
    report([this] { started.fire(); });
  }

 private:
  static std::string amountText(double amount) {
    // to_string writes six decimals: 2.5 gives "2.500000" and then "2.5", while 10 gives
    // "10.000000", "10." and then "10". The point stops the trimming before it reaches the zeros
    // of the whole part.
    std::string s = std::to_string(amount);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  // The app-wide object lives as long as its network, so no token is needed.
  void report(std::function<void()> fire) {
    m_context.thread.schedule(m_context.thread.now(), std::move(fire));
  }

  LocalMobileAds::Context& m_context;
  std::string m_unit;
  Token m_load;
  bool m_loaded = false;
};

}  // namespace

// Both checks return before the draw, so a refused request does not shift the outcomes of later
// ones.
std::string LocalMobileAds::Context::decideLoad(const std::string& adUnitId) {
  if (!initialized) return "Network not initialized: call initialize with the app id first";
  if (adUnitId.empty()) return "Invalid request: the ad unit id is empty";
  // Drawn on the main thread, in request order, so a seeded run replays.
  return settings.fill.fills(generator) ? std::string() : "No fill";
}

// m_context refers to m_thread, so m_thread must stay declared before it. The constant mixed into
// the seed gives this network a different sequence from the video network, which starts from the
// same seed.
LocalMobileAds::LocalMobileAds(std::shared_ptr<engine::MainThreadQueue> queue, AdPanel& panel,
                               const LocalAdSettings& settings)
    : m_thread(std::move(queue)), m_context{m_thread, panel,
                                            settings, std::mt19937_64(settings.seed ^ 0x6d6f62696c65ULL),
                                            {},       false,
                                            1} {}

// The thread stops (with the reports it still holds) before the ad objects go.
LocalMobileAds::~LocalMobileAds() = default;

void LocalMobileAds::initialize(const std::string& appId) {
  m_appId = appId;
  m_context.appId = appId;
  // Calling again with an empty id makes later loads fail again; outcomes already decided stand.
  m_context.initialized = !appId.empty();
}

std::unique_ptr<InterstitialAd> LocalMobileAds::createInterstitial(const std::string& adUnitId) {
  return std::make_unique<LocalInterstitial>(m_context, adUnitId);
}

std::unique_ptr<BannerView> LocalMobileAds::createBanner(const std::string& adUnitId, AdSize,
                                                         AdPosition position) {
  return std::make_unique<LocalBanner>(m_context, adUnitId, position);
}

// Made on first use and then kept, so handlers attached to its events stay attached for later
// callers.
RewardBasedVideoAd& LocalMobileAds::rewardBasedVideo() {
  if (!m_rewardBasedVideo) m_rewardBasedVideo = std::make_unique<LocalRewardBasedVideo>(m_context);
  return *m_rewardBasedVideo;
}

}  // namespace ads
