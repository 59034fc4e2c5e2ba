/*
 * Requests and shows the game's ads through two networks, one for banners and interstitials and
 * one for videos, and pays the rewards of finished videos. One manager survives scene loads: awake
 * reads the identifiers and settles test mode, then start initializes the networks and requests
 * the first interstitial. A rewarded show is recorded as a pending offer holding the screen and
 * scene it was made from. The result callback marks that offer as current, runs the chosen Result
 * method and erases it. Callbacks hold an engine::Ref, so results and events that outlive the
 * manager are dropped.
 */
#include "ads/AdsManagerKiv.h"

#include "ads/AdsTypes.h"
#include "ads/RewardScenes.h"
#include "busgame/SharedValues.h"
#include "platform/ads/AdsSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Settings.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "state/Keys.h"
#include "state/Ranges.h"

// Lets the device field be read from scene data as a plain integer from 0 to 4.
template <>
struct engine::FieldTraits<AdsManagerKiv::TestingDevice> {
  static const char* name() { return "test phone (0..4)"; }
  static void load(AdsManagerKiv::TestingDevice& out, const nlohmann::json& j, LoadContext& ctx) {
    int v = 0;
    FieldTraits<int>::load(v, j, ctx);
    // The range is checked on the int before it becomes an enum value: 4 is accepted, while 5 and
    // -1 go to ctx.fail.
    if (v < 0 || v > 4) ctx.fail("a test phone is 0..4");
    out = static_cast<AdsManagerKiv::TestingDevice>(v);
  }
  static void copy(AdsManagerKiv::TestingDevice& d, const AdsManagerKiv::TestingDevice& s, const CloneMap&) {
    d = s;
  }
};

namespace {

constexpr const char* kRewardedPlacement = "rewardedVideo";
constexpr int kCashPerVideo = shared::kAdVideoCash;

std::string setting(const char* key) { return engine::Settings::instance().getString(key); }

// True only for exactly 32 characters, each 0-9 or A-F. Lower-case hexadecimal is refused, so an
// id ending in 'f' rather than 'F' fails.
bool isDeviceId(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

}  // namespace

engine::Ref<AdsManagerKiv> AdsManagerKiv::instance;

// Returns the running manager, or null after logging what was left out, so callers must test the
// result. The argument names the skipped work and ends up inside the log line.
AdsManagerKiv* AdsManagerKiv::live(const char* skipped) {
  if (AdsManagerKiv* manager = instance.get()) return manager;
  engine::log::warning(std::string("no ads manager in this run: ") + skipped + " skipped");
  return nullptr;
}

void AdsManagerKiv::awake() {
  // One manager for the whole run: a copy brought by a later scene goes at once.
  if (AdsManagerKiv* first = instance.get(); first != nullptr && first != this) {
    // Set before the destroy calls, so that start does nothing if it still runs on this copy.
    m_duplicate = true;
    // An object that carries only the copy goes with it; one that carries more keeps the rest.
    const bool alone = object().components().size() == 1 && object().childCount() == 0;
    world().destroy(*this);
    if (alone) world().destroy(object());
    return;
  }
  instance = engine::Ref<AdsManagerKiv>(this);
  // The manager has to outlive its scene, since a video offered in one scene may report its result
  // in another.
  world().dontDestroyOnLoad(object());
  // The editor's identifiers are settings.
  androidNorraAppId = setting("ads.network.appId");
  androidNorraBanner = setting("ads.network.bannerUnit");
  androidNorraInterstitial = setting("ads.network.interstitialUnit");
  iosNorraAppId = setting("ads.network.iosAppId");
  iosNorraBanner = setting("ads.network.iosBannerUnit");
  iosNorraInterstitial = setting("ads.network.iosInterstitialUnit");
  androidKelvoId = setting("ads.videoNetwork.gameId");
  iosKelvoId = setting("ads.videoNetwork.iosGameId");
  // The field's present value is passed as the default, so a missing setting leaves it as it was.
  KelvoTestAdCheck = engine::Settings::instance().getBool("ads.videoNetwork.testMode", KelvoTestAdCheck);
  SetUpTestIds();
  SetTestDeviceID();
  // Decided here because start and the request methods choose between test and real identifiers by
  // this flag.
  isTestMode = gameMode == Mode::Test;
}

// Initializes the first network before asking it for an interstitial. In a world without an ads
// system the steps that need a network are skipped.
void AdsManagerKiv::start() {
  if (m_duplicate) return;
  appId = isTestMode ? androidNorraTestAppId : androidNorraAppId;
  if (ads::AdsSystem* n = networks()) n->mobileAds().initialize(appId);
  RequestInterstitial();
  RequestKelvoAd();
}

// Dropping the pending shows along with the subscriptions means that no later result can find an
// offer to pay.
void AdsManagerKiv::onDestroy() {
  m_interstitialSubscriptions.clear();
  m_bannerSubscriptions.clear();
  m_pendingShows.clear();
}

// Null when the world has no AdsSystem installed, so the result needs a check before use.
ads::AdsSystem* AdsManagerKiv::networks() const { return world().system<ads::AdsSystem>(); }

void AdsManagerKiv::SetUpTestIds() {
  androidNorraTestAppId = setting("ads.network.testAppId");
  androidNorraTestBanner = setting("ads.network.testBannerUnit");
  androidNorraTestInterstitial = setting("ads.network.testInterstitialUnit");
  iosNorraTestAppId = setting("ads.network.iosTestAppId");
  iosNorraTestBanner = setting("ads.network.iosTestBannerUnit");
  iosNorraTestInterstitial = setting("ads.network.iosTestInterstitialUnit");
}

// Picks the test phone's id from the settings list by the value of device, and falls back to the
// placeholder when that entry does not exist. With three phones listed, a device value of 1 takes
// the second entry, and a value of 4 takes the placeholder.
void AdsManagerKiv::SetTestDeviceID() {
  const engine::Settings& s = engine::Settings::instance();
  std::vector<std::string> phones = s.getStringList("ads.network.testDevices");
  auto index = static_cast<std::size_t>(device);
  // Both the enum range and the list length are tested, because phones[index] below is read only
  // when this holds.
  const bool known =
      device >= TestingDevice::TestPhone1 && device <= TestingDevice::TestPhone5 && index < phones.size();
  const char* key = known ? "ads.network.testDevices" : "ads.network.placeholderDevice";
  deviceID = known ? phones[index] : s.getString("ads.network.placeholderDevice");
  // Empty only when the settings carry no ad identifiers at all (a world made by a test).
  if (!deviceID.empty() && !isDeviceId(deviceID))
    engine::log::error(std::string("ads: the setting ") + key +
                       (known ? "[" + std::to_string(index) + "]" : "") +
                       " is not a device id of 32 upper-case hexadecimal digits: '" + deviceID + "'");
}

// Builds the request used for banners and interstitials alike. deviceID must already be set, which
// awake sees to before start makes the first request.
ads::AdRequest AdsManagerKiv::CreateAdRequest() {
  return ads::AdRequest::Builder()
      .addTestDevice(ads::AdRequest::kTestDeviceSimulator)
      .addTestDevice(deviceID)
      .addKeyword("game")
      .setGender(ads::Gender::Male)
      .setBirthday({1985, 1, 1})
      .tagForChildDirectedTreatment(true)
      .addExtra("color_bg", "9B30FF")
      .addExtra("tag_for_under_age_of_consent", "true")
      .addExtra("max_ad_content_rating", "G")
      .build();
}

// Connects the five events of a banner or an interstitial to the matching handlers. The old
// subscriptions of that kind are cleared first, so one event is not handled twice after a new
// request.
void AdsManagerKiv::subscribe(ads::AdEvents& events, bool banner) {
  engine::Ref<AdsManagerKiv> self(this);
  auto& subs = banner ? m_bannerSubscriptions : m_interstitialSubscriptions;
  subs.clear();
  // Wraps a member function in a closure that looks the manager up at each event and does nothing
  // once it is gone.
  auto call = [self](void (AdsManagerKiv::*handler)()) {
    return [self, handler] {
      if (AdsManagerKiv* m = self.get()) (m->*handler)();
    };
  };
  auto failed = [self, banner](const ads::AdFailedToLoad& args) {
    if (AdsManagerKiv* m = self.get())
      banner ? m->HandleAdFailedToLoad(args) : m->HandleInterstitialFailedToLoad(args);
  };
  subs.push_back(events.loaded.subscribe(
      call(banner ? &AdsManagerKiv::HandleAdLoaded : &AdsManagerKiv::HandleInterstitialLoaded)));
  subs.push_back(events.failedToLoad.subscribe(failed));
  subs.push_back(events.opening.subscribe(
      call(banner ? &AdsManagerKiv::HandleAdOpened : &AdsManagerKiv::HandleInterstitialOpened)));
  subs.push_back(events.closed.subscribe(
      call(banner ? &AdsManagerKiv::HandleAdClosed : &AdsManagerKiv::HandleInterstitialClosed)));
  subs.push_back(events.leavingApplication.subscribe(call(
      banner ? &AdsManagerKiv::HandleAdLeftApplication : &AdsManagerKiv::HandleInterstitialLeftApplication)));
}

// Replaces the current interstitial with a new one and starts loading it. The unit id is chosen
// even when there is no ads system.
void AdsManagerKiv::RequestInterstitial() {
  adUnitIdInterstitial = isTestMode ? androidNorraTestInterstitial : androidNorraInterstitial;
  ads::AdsSystem* n = networks();
  if (n == nullptr) return;
  if (interstitial) {
    // Subscriptions go before the ad does, so events raised while it is destroyed do not reach the
    // handlers.
    m_interstitialSubscriptions.clear();
    interstitial->destroy();
  }
  interstitial = n->mobileAds().createInterstitial(adUnitIdInterstitial);
  // Subscribing comes before load, so an event raised during the load call itself is not missed.
  subscribe(interstitial->events, false);
  interstitial->load(CreateAdRequest());
}

// Follows the same order as RequestInterstitial: unsubscribe, destroy, create, subscribe, load.
void AdsManagerKiv::RequestBanner() {
  adUnitIdBanner = isTestMode ? androidNorraTestBanner : androidNorraBanner;
  ads::AdsSystem* n = networks();
  if (n == nullptr) return;
  if (bannerView) {
    m_bannerSubscriptions.clear();
    bannerView->destroy();
  }
  bannerView =
      n->mobileAds().createBanner(adUnitIdBanner, ads::AdSize::standardBanner(), ads::AdPosition::Top);
  subscribe(bannerView->events, true);
  bannerView->load(CreateAdRequest());
}

void AdsManagerKiv::ShowBanner() {
  if (bannerView) bannerView->show();
}

void AdsManagerKiv::HideBanner() {
  if (bannerView) bannerView->hide();
}

// Resetting the pointer makes ShowBanner and HideBanner do nothing until RequestBanner creates
// another banner.
void AdsManagerKiv::DesroyBanner() {
  if (!bannerView) return;
  m_bannerSubscriptions.clear();
  bannerView->destroy();
  bannerView.reset();
}

// Shows the loaded interstitial, or else a video if one is ready, and then requests a fresh
// interstitial for a later call. No new request is made on the path where the interstitial was
// shown.
void AdsManagerKiv::ShowInterstitial() {
  if (interstitial && interstitial->isLoaded()) {
    interstitial->show();
    return;
  }
  // Calls the video network directly rather than through ShowKelvoAd, which falls back to this
  // method; going through it could make the two call each other without end.
  if (ads::AdsSystem* n = networks(); n != nullptr && n->videoAds().isReady()) n->videoAds().show();
  RequestInterstitial();
}

void AdsManagerKiv::RequestKelvoAd() {
  if (ads::AdsSystem* n = networks()) n->videoAds().initialize(androidKelvoId, KelvoTestAdCheck);
}

void AdsManagerKiv::ShowKelvoAd() {
  if (ads::AdsSystem* n = networks(); n != nullptr && n->videoAds().isReady()) {
    n->videoAds().show();
  } else {
    ShowInterstitial();
  }
}

// Alternates the two kinds of ad. With counter at 0 it becomes 1 and an interstitial is tried; the
// next call sets it back to 0 and tries a video. The counter moves on even if no ad could be
// shown.
void AdsManagerKiv::ShowAd() {
  if (counter == 1) {
    counter = 0;
    ShowKelvoAd();
  } else if (counter == 0) {
    counter = 1;
    ShowInterstitial();
  }
}

// ---------------------------------------------------------------- rewarded videos of the second network

void AdsManagerKiv::showRewardedVideo(const std::string& placement, ResultOperation operation) {
  ads::AdsSystem* n = networks();
  unsigned long long id = m_nextShowId++;
  // Recorded before show is called, so a result delivered during that call already finds its
  // offer.
  m_pendingShows[id] = Offer{RewardReceiver::liveHandle(world()), world().sceneName()};
  engine::Ref<AdsManagerKiv> self(this);
  ads::ShowOptions options;
  options.resultCallback = [self, id, operation](ShowResult result) {
    AdsManagerKiv* m = self.get();
    // Each show is credited at most once, and only while its manager lives.
    if (m == nullptr || m->m_pendingShows.count(id) == 0) return;
    // The operation receives only the result, so the id is passed through this member, where
    // offeringScreen and HandleShowResult look it up.
    m->m_showInResult = id;
    (m->*operation)(result);
    // Erased only after the operation, which still needs the entry. A second callback for the same
    // id then stops at the check above.
    m->m_pendingShows.erase(id);
    m->m_showInResult = 0;
  };
  if (placement.empty()) {
    n->videoAds().show(options);
  } else {
    n->videoAds().show(placement, options);
  }
}

// Finds the screen that offered the video whose result is being handled. It returns null unless
// the offer was made in the named scene, that scene is still the current one and the same screen
// still exists. An offer from LevelSelection therefore pays nothing once the player is in
// GamePlay.
RewardReceiver* AdsManagerKiv::offeringScreen(std::string_view sceneName) const {
  auto it = m_pendingShows.find(m_showInResult);
  if (it == m_pendingShows.end() || it->second.scene != sceneName || world().sceneName() != sceneName)
    return nullptr;
  RewardReceiver* screen = RewardReceiver::resolve(it->second.screen, world());
  if (screen == nullptr)
    engine::log::debug("ads: the screen that offered the video is gone; its reward is not paid");
  return screen;
}

namespace {
// "Show the screen's VideoNotPanel": the live screen, when it is the one named.
void showVideoNotPanel(const engine::World& world, std::string_view sceneName) {
  if (world.sceneName() != sceneName) return;
  if (RewardReceiver* screen = RewardReceiver::live(world)) screen->showVideoNotPanel();
}
}  // namespace

// Offers a video whose reward goes to the level selection screen, or shows that screen's notice
// when no video is ready.
void AdsManagerKiv::ShowVideoUnlockLevels() {
  ads::AdsSystem* n = networks();
  if (n != nullptr && n->videoAds().isReady()) {
    showRewardedVideo(kRewardedPlacement, &AdsManagerKiv::ResultUnlockLevels);
  } else {
    showVideoNotPanel(world(), rewardscenes::LevelSelection);
  }
}

void AdsManagerKiv::ShowVideoGiveCash() {
  ads::AdsSystem* n = networks();
  if (n != nullptr && n->videoAds().isReady()) {
    showRewardedVideo(kRewardedPlacement, &AdsManagerKiv::ResultAddCoins);
  } else {
    showVideoNotPanel(world(), rewardscenes::BodyShop);
  }
}

void AdsManagerKiv::ShowVideoSkiThisLevel() {
  ads::AdsSystem* n = networks();
  if (n != nullptr && n->videoAds().isReady()) {
    showRewardedVideo(kRewardedPlacement, &AdsManagerKiv::ResultSkipThisLevel);
  } else {
    showVideoNotPanel(world(), rewardscenes::GamePlay);
  }
}

// Skipped and failed videos pay nothing. The screen itself applies the reward, and only if it is
// still the one that made the offer.
void AdsManagerKiv::ResultUnlockLevels(ShowResult result) {
  if (result != ShowResult::Finished) return;
  if (RewardReceiver* screen = offeringScreen(rewardscenes::LevelSelection)) screen->receiveReward();
}

void AdsManagerKiv::ResultAddCoins(ShowResult result) {
  // Cash goes to the store, not to a screen: it is paid wherever the player is now.
  if (result != ShowResult::Finished) return;
  // Stored before balanceChanged is called below, so a screen that rereads the store sees the new
  // amount.
  engine::Prefs::setInt(keys::HighScore,
                        keys::cashPlus(engine::Prefs::getInt(keys::HighScore), kCashPerVideo));
  // The balance on screen is the one stored.
  if (RewardReceiver* screen = RewardReceiver::live(world())) screen->balanceChanged();
}

// Makes the same test as ShowVideoGiveCash, so true means that a call made now would go on to show
// a video.
bool AdsManagerKiv::cashVideoReady() const {
  ads::AdsSystem* n = networks();
  return n != nullptr && n->videoAds().isReady();
}

void AdsManagerKiv::ResultSkipThisLevel(ShowResult result) {
  if (result != ShowResult::Finished) return;
  if (RewardReceiver* screen = offeringScreen(rewardscenes::GamePlay)) screen->receiveReward();
}

void AdsManagerKiv::ShowRewardedAd() {
  ads::AdsSystem* n = networks();
  if (n != nullptr && n->videoAds().isReady("")) showRewardedVideo("", &AdsManagerKiv::HandleShowResult);
}

// Serves ShowRewardedAd, whose offer does not say which reward it is for, so the current scene
// decides. A scene other than the three named here pays nothing.
void AdsManagerKiv::HandleShowResult(ShowResult result) {
  if (result == ShowResult::Failed) {
    engine::log::error("The ad failed to be shown.");
    return;
  }
  if (result == ShowResult::Skipped) {
    engine::log::debug("The ad was skipped before reaching the end.");
    return;
  }
  engine::log::debug("The ad was successfully shown.");
  const std::string scene = world().sceneName();
  if (scene == rewardscenes::LevelSelection) {
    if (RewardReceiver* screen = offeringScreen(rewardscenes::LevelSelection)) screen->receiveReward();
  } else if (scene == rewardscenes::BodyShop) {
    // The paint shop's cash, paid only while the shop that offered it is there.
    auto it = m_pendingShows.find(m_showInResult);
    // Unlike ResultAddCoins, this requires the offer to come from the shop and the shop to be the
    // current scene.
    if (it != m_pendingShows.end() && it->second.scene == rewardscenes::BodyShop) {
      engine::Prefs::setInt(keys::HighScore,
                            keys::cashPlus(engine::Prefs::getInt(keys::HighScore), kCashPerVideo));
      if (RewardReceiver* screen = RewardReceiver::live(world())) screen->balanceChanged();
    }
  } else if (scene == rewardscenes::GamePlay) {
    if (RewardReceiver* screen = offeringScreen(rewardscenes::GamePlay)) screen->receiveReward();
  }
}

// ---------------------------------------------------------------- the first network's events

void AdsManagerKiv::HandleAdLoaded() { engine::log::debug("HandleAdLoaded event received"); }
void AdsManagerKiv::HandleAdFailedToLoad(const ads::AdFailedToLoad& args) {
  engine::log::debug("HandleFailedToReceiveAd event received with message: " + args.message);
}
void AdsManagerKiv::HandleAdOpened() { engine::log::debug("HandleAdOpened event received"); }
void AdsManagerKiv::HandleAdClosed() { engine::log::debug("HandleAdClosed event received"); }
void AdsManagerKiv::HandleAdLeftApplication() {
  engine::log::debug("HandleAdLeftApplication event received");
}
void AdsManagerKiv::HandleInterstitialLoaded() {
  engine::log::debug("HandleInterstitialLoaded event received");
}
// A failed load is only logged. The next request comes when ShowInterstitial finds no loaded ad.
void AdsManagerKiv::HandleInterstitialFailedToLoad(const ads::AdFailedToLoad& args) {
  engine::log::debug("HandleInterstitialFailedToLoad event received with message: " + args.message);
}
void AdsManagerKiv::HandleInterstitialOpened() {
  engine::log::debug("HandleInterstitialOpened event received");
}
void AdsManagerKiv::HandleInterstitialClosed() {
  engine::log::debug("HandleInterstitialClosed event received");
}
void AdsManagerKiv::HandleInterstitialLeftApplication() {
  engine::log::debug("HandleInterstitialLeftApplication event received");
}

// Logs the event and passes it to analytics. The log line carries only the second part, so
// Complete with a second part of "7" gives "Prog:: Complete:7", while analytics receives both
// parts.
void AdsManagerKiv::LogProgressionEvent(ProgressionStatus status, const std::string& first,
                                        const std::string& second) {
  const char* name = status == ProgressionStatus::Start      ? "Start"
                     : status == ProgressionStatus::Complete ? "Complete"
                     : status == ProgressionStatus::Fail     ? "Fail"
                                                             : "Undefined";
  engine::log::debug(std::string("Prog:: ") + name + ":" + second);
  analytics::Analytics::addProgressionEvent(status, first, second);
}

namespace {
// Exposes the device field and the parameterless ad methods by name. The strings are separate from
// the C++ identifiers, so renaming a method does not change the name it is registered under.
void describe(engine::TypeBuilder<AdsManagerKiv>& t) {
  t.field("device", &AdsManagerKiv::device);
  for (auto [name, method] : std::initializer_list<std::pair<const char*, void (AdsManagerKiv::*)()>>{
           {"ShowInterstitial", &AdsManagerKiv::ShowInterstitial},
           {"ShowAd", &AdsManagerKiv::ShowAd},
           {"ShowKelvoAd", &AdsManagerKiv::ShowKelvoAd},
           {"RequestBanner", &AdsManagerKiv::RequestBanner},
           {"ShowBanner", &AdsManagerKiv::ShowBanner},
           {"HideBanner", &AdsManagerKiv::HideBanner},
           {"DesroyBanner", &AdsManagerKiv::DesroyBanner},
           {"ShowVideoUnlockLevels", &AdsManagerKiv::ShowVideoUnlockLevels},
           {"ShowVideoGiveCash", &AdsManagerKiv::ShowVideoGiveCash},
           {"ShowVideoSkiThisLevel", &AdsManagerKiv::ShowVideoSkiThisLevel},
           {"ShowRewardedAd", &AdsManagerKiv::ShowRewardedAd}})
    t.method(name, method);
}
}  // namespace
void registerAdsManagerKiv(engine::TypeRegistry& registry) {
  engine::registerComponent<AdsManagerKiv>(registry, "AdsManagerKiv", describe);
}
