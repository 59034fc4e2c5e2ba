#pragma once
// The level selection: a paged grid of the level buttons (one a level of the level list) with lock and
// next-unlock marks, the layout choice, the video offer that unlocks one more
// level, the cash balance and the level last played. `instane` is the live
// screen for the ad code while this scene is loaded.
//
// The levels fill pages of shared::kLevelsPerPage buttons (menus/LevelPages.h);
// the arrows step one page at a time and each page has its dot in
// `PageDots`, the one in view lit. The screen opens on the page holding the
// level last chosen.
//
// Each level button has at least three children: child 1 is the lock mark,
// child 2 the next-unlock mark (shown on the first locked level only).

#include <memory>
#include <vector>

#include "ads/RewardReceiver.h"
#include "busgame/SharedValues.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "state/Ranges.h"

namespace engine {
class AsyncLoad;
class Image;
class ScrollView;
class Sprite;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace menustest {
class LevelSelectionTest;
}

class LevelSelection : public engine::Behaviour, public RewardReceiver {
 public:
  using ObjectRef = engine::Ref<engine::Object>;

  // The unlock may still be raised by the video reward up to the last level.
  static constexpr int kLastRewardableLock = keys::kLastLevelIndex - 1;
  static constexpr int kCashReward = shared::kVideoCash;
  static constexpr std::string_view kLastPlayedPrefix = "Your Last Played Level : ";

  engine::Ref<engine::ScrollView> mainSlider;
  std::shared_ptr<engine::Sprite> GreenDot;
  std::shared_ptr<engine::Sprite> GrayDOt;
  engine::Ref<engine::Image> Dot1;
  engine::Ref<engine::Image> Dot2;
  // One dot a page, in order (Dot1 and Dot2 are the first two).
  std::vector<engine::Ref<engine::Image>> PageDots;
  ObjectRef LeftArrow;
  ObjectRef RightArrow;
  static engine::Ref<LevelSelection> instane;
  engine::Ref<engine::Text> lastPlayedlevel;
  engine::Ref<engine::Text> HighScoreText;

 private:
  int unlockLevels = 0;

 public:
  std::vector<ObjectRef> Buttons_Levels;

 private:
  std::shared_ptr<engine::AsyncLoad> ao;

 public:
  ObjectRef loadingScreenBG;
  engine::Ref<engine::Image> fillImage;
  ObjectRef uipattrenpanel;
  ObjectRef VideoNotPanel;
  ObjectRef VideoPanel;
  // The "UNLOCK NEXT" offer, hidden once every level is open.
  ObjectRef UnlockNext;
  // The line that answers a tap on a locked level, for a few seconds.
  engine::Ref<engine::Text> LockedNotice;
  static constexpr float kNoticeSeconds = 2.5f;
  // The locked level's button shakes side to side as the line shows: this
  // long, this many reference pixels at first, this many times, dying away.
  static constexpr float kShakeSeconds = 0.3f;
  static constexpr float kShakeAmplitude = 14.f;
  static constexpr float kShakeCycles = 3.f;

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  // What the ad code calls back.
  void receiveReward() override { RewardSettings(); }
  void receiveVideoNotAvailable() override { VideoAdNotAvailable(); }
  void showVideoNotPanel() override;

  void CurrentLevel(int LoadLevel);
  void PlayBtn(int CurrentLevel);
  void SelectedLevel(int ui);
  void ScrollerGoRight();
  void ScrollerGoLeft();
  void ValueChangeCheck();
  void ShowRewardedVideo(int rw);
  void RewardSettings();
  void RewardSettingsCash();
  void SetHighScore();
  void VideoAdNotAvailable();
  void BackBS();
  void hideLockedNotice();

  int pageCount() const;
  // The page in view, 0-based (the last one the scroll view settled on).
  int currentPage() const { return m_page; }

 private:
  friend class menustest::LevelSelectionTest;  // the private routine and paging
  friend void describeLevelSelection(engine::TypeBuilder<LevelSelection>& t);

  void refreshLevelButtons();
  void openPages();
  void showPage(int page);
  void PlayGame();
  void showadd();
  engine::Routine LoadLevelWithRealProgressBar(int a);
  void shake(engine::Object& button);
  void stopShaking();
  double m_noticeShownAt = -1.0;
  int m_page = 0;
  ObjectRef m_shaking;  // the button shaking, at m_shakeHome when still
  glm::vec2 m_shakeHome{0.f};
  float m_shakeLeft = 0.f;
};
