#include "menus/LevelSelection.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/AdsManagerKiv.h"
#include "ads/RewardVideo.h"
#include "busgame/SharedValues.h"
#include "menus/LevelPages.h"
#include "menus/MenuTypes.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "state/Keys.h"
#include "state/LevelRecords.h"
#include "state/Ranges.h"

using engine::Prefs;

engine::Ref<LevelSelection> LevelSelection::instane;

namespace {
constexpr int kMainMenuIndex = shared::kSceneMainMenu;
// The paint shop comes between the choice of a level and play.
constexpr int kAfterSelectionIndex = shared::kSceneBodyShop;

// The interstitial of a screen change. The ads manager lives on the persistent
// object made by the splash; a run started on a later scene has none, and the
// screen change must not depend on an ad.
void showInterstitial() {
  if (AdsManagerKiv* ads = AdsManagerKiv::live("interstitial")) ads->ShowInterstitial();
}
}  // namespace

void LevelSelection::awake() {
  instane = engine::Ref<LevelSelection>(this);
  RewardReceiver::add(*this);
  world().time().timeScale = 1.f;
  refreshLevelButtons();
  openPages();
}

// The scroll view pages as the buttons do, whatever the scene says.
void LevelSelection::openPages() {
  mainSlider->setPageCount(pageCount());
  const int opening = levelpages::pageOfLevel(
      Prefs::getInt(keys::CurrentLevel), static_cast<int>(Buttons_Levels.size()), shared::kLevelsPerPage);
  mainSlider->setHorizontalNormalizedPosition(levelpages::positionOf(opening, pageCount()));
  showPage(opening);
}

int LevelSelection::pageCount() const {
  return levelpages::pageCount(static_cast<int>(Buttons_Levels.size()), shared::kLevelsPerPage);
}

// Undoes the registration made in awake, so that ad results are not sent to a screen that is gone.
void LevelSelection::onDestroy() { RewardReceiver::remove(*this); }

void LevelSelection::showVideoNotPanel() { VideoNotPanel->setActive(true); }

// The balance shows from the first frame (the cash sound waits for
// SetHighScore).
void LevelSelection::start() {
  lastPlayedlevel->setText(std::string(kLastPlayedPrefix) +
                           std::to_string(keys::levelNumber(Prefs::getInt(keys::LastLevel))));
  HighScoreText->setText(std::to_string(keys::notBelowZero(Prefs::getInt(keys::HighScore))));
}

void LevelSelection::refreshLevelButtons() {
  const int count = static_cast<int>(Buttons_Levels.size());
  unlockLevels = Prefs::getInt(keys::LockLevels);
  if (unlockLevels >= count) unlockLevels = count - 1;
  // The first level is never locked, whatever a damaged store holds.
  if (unlockLevels < 0) unlockLevels = 0;
  for (int i = 0; i <= unlockLevels; ++i) {
    Buttons_Levels[i]->child(1)->setActive(false);
    Buttons_Levels[i]->child(2)->setActive(false);
  }
  // The best stars of each open level; a locked one shows its lock instead.
  for (int i = 0; i < count; ++i) {
    engine::Ref<engine::Object> stars = Buttons_Levels[i]->findChild("Stars");
    if (!stars) continue;
    stars->setActive(i <= unlockLevels);
    const int earned = records::storedStars(i);
    for (std::size_t s = 0; s < stars->childCount(); ++s)
      if (auto* star = stars->childPtr(s)->getComponentPtr<engine::Image>())
        star->setColor(static_cast<int>(s) < earned ? records::kEarnedStar : records::kMissedStar);
  }
  int lock = Prefs::getInt(keys::LockLevels);
  if (lock <= kLastRewardableLock && lock + 1 >= 0 && lock + 1 < count)
    Buttons_Levels[lock + 1]->child(2)->setActive(true);
  // Nothing left to unlock: no offer of a video that could unlock nothing.
  if (UnlockNext) UnlockNext->setActive(unlockLevels < count - 1 && lock <= kLastRewardableLock);
}

// A locked level stays locked whatever reaches the button (a keyboard or
// controller press passes under the lock mark); the next one to unlock offers
// the video instead.
void LevelSelection::CurrentLevel(int LoadLevel) {
  if (LoadLevel > unlockLevels) {
    engine::log::debug("level " + std::to_string(LoadLevel + 1) + " is locked");
    if (LoadLevel == unlockLevels + 1 && Prefs::getInt(keys::LockLevels) <= kLastRewardableLock) {
      VideoPanel->setActive(true);
      return;
    }
    // Any other locked level answers the tap: the lock sound and a line
    // saying how to open it.
    if (engine::Ref<engine::Object> sound = world().find("LockSound"))
      if (auto* source = sound->getComponentPtr<engine::AudioSource>()) source->play();
    if (LoadLevel >= 0 && static_cast<std::size_t>(LoadLevel) < Buttons_Levels.size() &&
        Buttons_Levels[LoadLevel])
      shake(*Buttons_Levels[LoadLevel]);
    if (LockedNotice) {
      LockedNotice->setText("Level " + std::to_string(LoadLevel + 1) +
                            " is locked: finish the levels before it first.");
      LockedNotice->object().setActive(true);
      m_noticeShownAt = world().time().time;
      invoke("hideLockedNotice", kNoticeSeconds);
    }
    return;
  }
  Prefs::setInt(keys::CurrentLevel, LoadLevel);
  uipattrenpanel->setActive(true);
}

// Inside this body CurrentLevel is the parameter, which hides the method of the same name.
void LevelSelection::PlayBtn(int CurrentLevel) { Prefs::setInt(keys::CurrentLevel, CurrentLevel); }

// The load is asked for before the ad, so a missing ads manager cannot keep
// the player on this screen.
void LevelSelection::SelectedLevel(int ui) {
  // Stored before the load is requested, so the next scene finds the new pattern.
  Prefs::setInt(keys::UIPattern, ui);
  world().loadScene(kAfterSelectionIndex);
  showInterstitial();
}

// No left arrow on the first page, no right arrow on the last; a dot the
// scene has beyond the pages stays hidden.
void LevelSelection::showPage(int page) {
  const int pages = pageCount();
  m_page = std::clamp(page, 0, pages - 1);
  if (LeftArrow) LeftArrow->setActive(m_page > 0);
  if (RightArrow) RightArrow->setActive(m_page < pages - 1);
  for (std::size_t i = 0; i < PageDots.size(); ++i) {
    if (!PageDots[i]) continue;
    const int dot = static_cast<int>(i);
    PageDots[i]->object().setActive(dot < pages);
    PageDots[i]->setSprite(dot == m_page ? GreenDot : GrayDOt);
  }
}

void LevelSelection::ScrollerGoRight() {
  const int page = levelpages::step(m_page, 1, pageCount());
  mainSlider->setHorizontalNormalizedPosition(levelpages::positionOf(page, pageCount()));
  showPage(page);
}

void LevelSelection::ScrollerGoLeft() {
  const int page = levelpages::step(m_page, -1, pageCount());
  mainSlider->setHorizontalNormalizedPosition(levelpages::positionOf(page, pageCount()));
  showPage(page);
}

// On the way between two pages nothing changes: the arrows and dots follow
// once the view stands on a page.
void LevelSelection::ValueChangeCheck() {
  const int page = levelpages::pageAt(mainSlider->horizontalNormalizedPosition(), pageCount());
  if (page >= 0) showPage(page);
}

// No reward is granted here. It comes in through receiveReward, which runs RewardSettings, or else
// receiveVideoNotAvailable swaps this panel for the notice.
void LevelSelection::ShowRewardedVideo(int) {
  RewardVideo::instance->ShowAd();
  VideoPanel->setActive(false);
}

void LevelSelection::RewardSettings() {
  const int lock = keys::levelIndex(Prefs::getInt(keys::LockLevels));
  if (lock <= kLastRewardableLock) Prefs::setInt(keys::LockLevels, lock + 1);
  refreshLevelButtons();
  VideoPanel->setActive(false);
}

void LevelSelection::RewardSettingsCash() {
  Prefs::setInt(keys::HighScore, keys::cashPlus(Prefs::getInt(keys::HighScore), kCashReward));
  VideoPanel->setActive(false);
}

void LevelSelection::SetHighScore() {
  HighScoreText->setText(std::to_string(keys::notBelowZero(Prefs::getInt(keys::HighScore))));
  world().find("CashSound")->getComponent<engine::AudioSource>()->play();
}

void LevelSelection::VideoAdNotAvailable() {
  VideoPanel->setActive(false);
  VideoNotPanel->setActive(true);
}

void LevelSelection::BackBS() {
  world().loadScene(kMainMenuIndex);
  showInterstitial();
}

// Scheduled calls are never cancelled: the one of an earlier tap leaves a
// later tap's line in place.
void LevelSelection::shake(engine::Object& button) {
  auto* rt = button.getComponentPtr<engine::RectTransform>();
  if (rt == nullptr) return;
  if (m_shaking.get() != &button) {
    stopShaking();
    m_shaking = ObjectRef(&button);
    m_shakeHome = rt->anchoredPosition();
  }
  m_shakeLeft = kShakeSeconds;
}

void LevelSelection::stopShaking() {
  if (engine::Object* b = m_shaking.get())
    if (auto* rt = b->getComponentPtr<engine::RectTransform>()) rt->setAnchoredPosition(m_shakeHome);
  m_shaking = {};
  m_shakeLeft = 0.f;
}

void LevelSelection::update() {
  if (!m_shaking) return;
  // In real time: the screen's own clock, whatever the time scale.
  m_shakeLeft -= world().time().unscaledDeltaTime;
  auto* rt = m_shaking->getComponentPtr<engine::RectTransform>();
  if (m_shakeLeft <= 0.f || rt == nullptr) {
    stopShaking();
    return;
  }
  const float done = 1.f - m_shakeLeft / kShakeSeconds;
  const float offset = kShakeAmplitude * (1.f - done) * std::sin(done * kShakeCycles * 2.f * 3.14159265f);
  rt->setAnchoredPosition(m_shakeHome + glm::vec2(offset, 0.f));
}

void LevelSelection::hideLockedNotice() {
  if (LockedNotice && world().time().time - m_noticeShownAt >= kNoticeSeconds - 0.05)
    LockedNotice->object().setActive(false);
}

void LevelSelection::PlayGame() { world().loadScene(kAfterSelectionIndex); }

void LevelSelection::showadd() {
  int shown = Prefs::getInt(keys::ads);
  if (shown == 0)
    Prefs::setInt(keys::ads, 1);
  else if (shown == 1)
    Prefs::setInt(keys::ads, 0);
}

engine::Routine LevelSelection::LoadLevelWithRealProgressBar(int a) {
  loadingScreenBG->setActive(true);
  ao = world().loadSceneAsync(world().buildList().scenes.at(static_cast<std::size_t>(a)).name);
  ao->allowSceneActivation = true;
  while (!ao->isDone()) {
    fillImage->setFillAmount(ao->progress());
    // Loading stops at 0.9 until the scene activates: show it full.
    if (ao->progress() == 0.9f) fillImage->setFillAmount(1.f);
    co_await engine::nextFrame();
  }
}

void describeLevelSelection(engine::TypeBuilder<LevelSelection>& t) {
  t.field("mainSlider", &LevelSelection::mainSlider)
      .field("GreenDot", &LevelSelection::GreenDot)
      .field("GrayDOt", &LevelSelection::GrayDOt)
      .field("Dot1", &LevelSelection::Dot1)
      .field("Dot2", &LevelSelection::Dot2)
      .field("PageDots", &LevelSelection::PageDots)
      .field("LeftArrow", &LevelSelection::LeftArrow)
      .field("RightArrow", &LevelSelection::RightArrow)
      .field("lastPlayedlevel", &LevelSelection::lastPlayedlevel)
      .field("HighScoreText", &LevelSelection::HighScoreText)
      .field("Buttons_Levels", &LevelSelection::Buttons_Levels)
      .field("loadingScreenBG", &LevelSelection::loadingScreenBG)
      .field("fillImage", &LevelSelection::fillImage)
      .field("uipattrenpanel", &LevelSelection::uipattrenpanel)
      .field("VideoNotPanel", &LevelSelection::VideoNotPanel)
      .field("VideoPanel", &LevelSelection::VideoPanel)
      .field("UnlockNext", &LevelSelection::UnlockNext)
      .field("LockedNotice", &LevelSelection::LockedNotice);
  t.method("CurrentLevel", &LevelSelection::CurrentLevel)
      .method("hideLockedNotice", &LevelSelection::hideLockedNotice)
      .method("PlayBtn", &LevelSelection::PlayBtn)
      .method("SelectedLevel", &LevelSelection::SelectedLevel)
      .method("ScrollerGoRight", &LevelSelection::ScrollerGoRight)
      .method("ScrollerGoLeft", &LevelSelection::ScrollerGoLeft)
      .method("ValueChangeCheck", &LevelSelection::ValueChangeCheck)
      .method("ShowRewardedVideo", &LevelSelection::ShowRewardedVideo)
      .method("RewardSettings", &LevelSelection::RewardSettings)
      .method("RewardSettingsCash", &LevelSelection::RewardSettingsCash)
      .method("SetHighScore", &LevelSelection::SetHighScore)
      .method("VideoAdNotAvailable", &LevelSelection::VideoAdNotAvailable)
      .method("BackBS", &LevelSelection::BackBS);
}
void registerLevelSelection(engine::TypeRegistry& registry) {
  engine::registerComponent<LevelSelection>(registry, "LevelSelection", describeLevelSelection);
}
