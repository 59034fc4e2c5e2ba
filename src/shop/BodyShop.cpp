/*
 * Runs the paint shop screen: a pick recolours two shared materials and sets which buttons show, a
 * purchase takes cash from the saved balance, and play passes through a loading panel to the game
 * scene. The balance is read from Prefs each time it is shown or spent, so the shop keeps no copy
 * that could go stale. activeColor carries the last locked pick from Change_CarColor to
 * buyColorLogic. Ad results come in through RewardReceiver, for which the shop is registered from
 * awake to onDestroy.
 */
#include "shop/BodyShop.h"

#include <string>

#include "ads/AdsManagerKiv.h"
#include "ads/RewardVideo.h"
#include "platform/ads/MobileAds.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/render/Material.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shop/ShopTypes.h"
#include "shop/buycolor.h"
#include "state/Keys.h"
#include "state/Ranges.h"

using engine::Prefs;

engine::Ref<BodyShop> BodyShop::instance;

// Scales bytes to the range 0..1: 255 gives 1 and 14 gives about 0.055. Alpha is scaled in the
// same way.
glm::vec4 BodyShop::toColor(Rgba8 c) { return glm::vec4(c.r, c.g, c.b, c.a) / 255.f; }

void BodyShop::awake() { RewardReceiver::add(*this); }

void BodyShop::onDestroy() { RewardReceiver::remove(*this); }

void BodyShop::start() {
  instance = engine::Ref<BodyShop>(this);
  HintNumber = engine::Random::range(0, kHintCount);
  // Only a 0 is replaced by 1; any other stored value is kept.
  if (Prefs::getInt(keys::STARTGAME) == 0) Prefs::setInt(keys::STARTGAME, 1);
  showCoins();
  applyScheme(0);
  // The banner would cover the swatches.
  if (AdsManagerKiv* ads = AdsManagerKiv::live("hiding the banner")) ads->HideBanner();
}

void BodyShop::showCoins() {
  TotalCoins->setText(std::to_string(keys::notBelowZero(Prefs::getInt(keys::HighScore))));
}

// The index is not checked here: start passes 0 and Change_CarColor tests the range first. A new
// caller must stay within 0 to kColorCount - 1.
void BodyShop::applyScheme(int index) {
  const ColorScheme& s = kColorSchemes[static_cast<std::size_t>(index)];
  PlayerCar->setColor(toColor(s.body));
  CarWheels->setColor("_EmissionColor", toColor(s.wheels));
}

// The sprite and the interactable state change together, so the button's look matches whether it
// takes presses.
void BodyShop::allowPlay(bool allowed) {
  Playbtn->getComponent<engine::Image>()->setSprite(allowed ? PlayReady : PlayNotReady);
  Playbtn->getComponent<engine::Button>()->setInteractable(allowed);
}

// Any index starts the effect and the sound, but only 0 to kColorCount - 1 changes the colour. A
// locked colour is previewed on the car as well, with play barred until it is bought or an
// unlocked one is picked.
void BodyShop::Change_CarColor(int index) {
  CAR->child(0)->setActive(true);
  world().find("ColorChange")->getComponent<engine::AudioSource>()->play();
  if (index >= 0 && index < kColorCount) {
    applyScheme(index);
    // Colour 0 is free to use, so its swatch is not asked whether it is locked.
    if (index == 0) {
      PriceImage->setActive(false);
      allowPlay(true);
      buybutton->setActive(false);
    } else {
      engine::Ref<buycolor> swatch =
          ColorPanel->child(static_cast<std::size_t>(index))->getComponent<buycolor>();
      if (swatch->Locked) {
        // Remembered for buyColorLogic; picking colour 0 or an unlocked colour leaves it as it
        // was.
        activeColor = index;
        PriceImage->setActive(true);
        PriceImage->child(0)->getComponent<engine::Text>()->setText(std::to_string(kPriceTag));
        allowPlay(false);
        buybutton->setActive(true);
      } else {
        Playbtn->setActive(true);
        buybutton->setActive(false);
        PriceImage->setActive(false);
        swatch->unlocking();
        allowPlay(true);
      }
    }
  }
  invoke("CarEffects", kEffectSeconds);
}

void BodyShop::buyColorLogic() {
  // Only a locked colour the player picked can be bought: before any pick
  // there is nothing to charge for, and a bought colour is not sold twice.
  if (activeColor < 1 || activeColor >= kColorCount) {
    engine::log::debug("no locked colour selected: nothing to buy");
    return;
  }
  engine::Ref<buycolor> swatch =
      ColorPanel->child(static_cast<std::size_t>(activeColor))->getComponent<buycolor>();
  if (!swatch->Locked) {
    engine::log::debug("colour " + std::to_string(activeColor) + " is bought already");
    return;
  }
  // The charge is the swatch's own price. Cash equal to the price is enough: with a price of 500,
  // a balance of 700 leaves 200, 500 leaves 0, and 499 opens the panel and changes nothing.
  const int price = swatch->price;
  const int cash = keys::notBelowZero(Prefs::getInt(keys::HighScore));
  if (cash < price) {
    DonthaveEnoughCash->setActive(true);
    return;
  }
  Prefs::setInt(keys::HighScore, cash - price);
  showCoins();
  engine::log::debug("clore is mine");
  // The key records the purchase in Prefs, while clearing Locked updates the swatch in the scene,
  // so the next pick of this colour takes the unlocked branch.
  Prefs::setInt(keys::unlockColorKey(activeColor), 1);
  swatch->Locked = false;
  Playbtn->setActive(true);
  buybutton->setActive(false);
  PriceImage->setActive(false);
  swatch->unlocking();
  allowPlay(true);
}

void BodyShop::CarEffects() { CAR->child(0)->setActive(false); }

// The scene load is put off by kLoadingSeconds, which leaves the hint chosen in start on screen
// meanwhile.
void BodyShop::PlayLevels() {
  MainCanvas->setActive(false);
  Loading->setActive(true);
  LoadingHints->child(static_cast<std::size_t>(HintNumber))->setActive(true);
  invoke("loadLevels", kLoadingSeconds);
}

void BodyShop::loadLevels() { world().loadScene("GamePlay"); }

void BodyShop::back() {
  world().loadScene("LevelSelection");
  if (AdsManagerKiv* ads = AdsManagerKiv::live("interstitial")) ads->ShowInterstitial();
}

// The offer holds a video of each network; with neither ready the player is
// told so at once rather than offered two buttons that lead there.
void BodyShop::ShowVideoPanel() {
  // A network whose object or manager is absent counts as not ready; one ready video is enough to
  // open the panel.
  bool first = false;
  if (engine::Ref<engine::Object> o = world().find("rewardedvideo"))
    if (auto* video = o->getComponentPtr<RewardVideo>())
      first = video->rewardBasedVideo != nullptr && video->rewardBasedVideo->isLoaded();
  const bool second = AdsManagerKiv::instance && AdsManagerKiv::instance->cashVideoReady();
  if (!first && !second) {
    VideoAdNotAvailable();
    return;
  }
  VideoPanel->setActive(true);
}

void BodyShop::ShowRewardedVideo() { world().find("rewardedvideo")->getComponent<RewardVideo>()->ShowAd(); }

void BodyShop::ShowVideoGiveCash() {
  if (!AdsManagerKiv::instance) {
    engine::log::warning("no ads manager in this run: the second network's video is not offered");
    VideoAdNotAvailable();
    return;
  }
  AdsManagerKiv::instance->ShowVideoGiveCash();
}

// Adds no cash itself: it rereads the stored balance, whereas RewardeResult credits kVideoCash
// first.
void BodyShop::balanceChanged() {
  showCoins();
  VideoPaneltru->setActive(false);
  VideoPaneltru1->setActive(false);
}

void BodyShop::RewardeResult() {
  Prefs::setInt(keys::HighScore, keys::cashPlus(Prefs::getInt(keys::HighScore), kVideoCash));
  showCoins();
  VideoPaneltru->setActive(false);
  VideoPaneltru1->setActive(false);
}

void BodyShop::VideoAdNotAvailable() { VideoNotPanel->setActive(true); }

namespace {
void describe(engine::TypeBuilder<BodyShop>& t) {
  t.field("MainCanvas", &BodyShop::MainCanvas)
      .field("Loading", &BodyShop::Loading)
      .field("LoadingHints", &BodyShop::LoadingHints)
      .field("PlayNotReady", &BodyShop::PlayNotReady)
      .field("PlayReady", &BodyShop::PlayReady)
      .field("CAR", &BodyShop::CAR)
      .field("PlayerCar", &BodyShop::PlayerCar)
      .field("CarWheels", &BodyShop::CarWheels)
      .field("ColorPanel", &BodyShop::ColorPanel)
      .field("Playbtn", &BodyShop::Playbtn)
      .field("buybutton", &BodyShop::buybutton)
      .field("TotalCoins", &BodyShop::TotalCoins)
      .field("DonthaveEnoughCash", &BodyShop::DonthaveEnoughCash)
      .field("VideoPanel", &BodyShop::VideoPanel)
      .field("PriceImage", &BodyShop::PriceImage)
      .field("VideoNotPanel", &BodyShop::VideoNotPanel)
      .field("VideoPaneltru", &BodyShop::VideoPaneltru)
      .field("VideoPaneltru1", &BodyShop::VideoPaneltru1);
  // "CarEffects" and "loadLevels" are also the strings given to invoke() above, so a rename has to
  // change both places.
  t.method("Change_CarColor", &BodyShop::Change_CarColor)
      .method("buyColorLogic", &BodyShop::buyColorLogic)
      .method("CarEffects", &BodyShop::CarEffects)
      .method("PlayLevels", &BodyShop::PlayLevels)
      .method("loadLevels", &BodyShop::loadLevels)
      .method("back", &BodyShop::back)
      .method("ShowVideoPanel", &BodyShop::ShowVideoPanel)
      .method("ShowRewardedVideo", &BodyShop::ShowRewardedVideo)
      .method("ShowVideoGiveCash", &BodyShop::ShowVideoGiveCash)
      .method("RewardeResult", &BodyShop::RewardeResult)
      .method("VideoAdNotAvailable", &BodyShop::VideoAdNotAvailable);
}
}  // namespace
void registerBodyShop(engine::TypeRegistry& registry) {
  engine::registerComponent<BodyShop>(registry, "BodyShop", describe);
}
