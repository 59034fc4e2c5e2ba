// GamePlay: level advance, the rate panel, pause, the buttons that leave or
// reload the scene, and the level skip by rewarded video.

#include <string>

#include "ads/AdsManagerKiv.h"
#include "ads/RewardVideo.h"
#include "gameplay/GamePlay.h"
#include "menus/OutboundLinks.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/World.h"
#include "state/Keys.h"
#include "state/Ranges.h"

using engine::Prefs;

namespace {
constexpr int kLastLevel = keys::kLastLevelIndex;

// Steps shared by the level advance and the skip: next level, unlocked.
void advanceLevel() {
  const int next = std::min(keys::levelIndex(Prefs::getInt(keys::CurrentLevel)) + 1, kLastLevel);
  Prefs::setInt(keys::CurrentLevel, next);
  engine::log::debug(std::to_string(next));
  if (keys::levelIndex(Prefs::getInt(keys::LockLevels)) < next) Prefs::setInt(keys::LockLevels, next);
}
}  // namespace

void GamePlay::LevelsIncrement() {
  engine::log::debug("levels Update");
  Prefs::setInt(keys::LastLevel, keys::levelIndex(Prefs::getInt(keys::CurrentLevel)) + 1);
  if (keys::levelIndex(Prefs::getInt(keys::CurrentLevel)) == kLastLevel) return;
  advanceLevel();
}

void GamePlay::ShowRateuspanel() {
  if (Prefs::getInt(keys::RateUS) == 0) rateuspanel->setActive(true);
}

void GamePlay::RateUS() {
  Prefs::setInt(keys::RateUS, 1);
  OutboundLinks::openStoreDetails();
}

void GamePlay::PauseBtn() {
  PausePanel->setActive(true);
  setBusControllable(false);
  if (AdsManagerKiv* ads = AdsManagerKiv::live("pause ad")) ads->ShowAd();
}

void GamePlay::ResumeBtn() {
  PausePanel->setActive(false);
  setBusControllable(true);
}

void GamePlay::NextBtn() { world().loadScene("GamePlay"); }

void GamePlay::Restartbtn() {
  Prefs::setInt(keys::Restart, 1);
  // A win has already moved "CurrentLevel" on (the unlock stays): the restart
  // replays the level this scene plays, as the button says.
  if (!DeveloperCheck && !m_noLevel) Prefs::setInt(keys::CurrentLevel, CurrentLevel);
  world().loadScene(world().sceneBuildIndex());
}

void GamePlay::Levelsbtn() { world().loadScene("LevelSelection"); }
void GamePlay::Homesbtn() { world().loadScene("MainMenu"); }
void GamePlay::BodyShopbtn() { world().loadScene("BodyShop"); }

void GamePlay::ShowRewardedVideo() {
  RewardVideo::instance->ShowAd();
  VideoPanel->setActive(false);
}

void GamePlay::VideoAdNotAvailable() { VideoNotPanel->setActive(true); }

void GamePlay::RewardeResult() {
  VideoPanel->setActive(false);
  if (keys::levelIndex(Prefs::getInt(keys::CurrentLevel)) != kLastLevel) advanceLevel();
  world().loadScene("LevelSelection");
}
