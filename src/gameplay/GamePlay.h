#pragma once
// The controller of the gameplay scene. Its creation step builds the level
// (environment, the stored level's template, the parking point, the bus at the
// spawn marker) and its start step sets up the HUD and the stored settings. It
// owns the life display, the tutorial hints and every panel of the level-end,
// pause and reward flows. `GP` is the live instance while the scene is loaded.

#include <memory>
#include <string>
#include <vector>

#include "ads/RewardReceiver.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/engine/TemplateRef.h"

namespace engine {
class Material;
class Sprite;
class Image;
class Slider;
class Text;
}  // namespace engine

class GamePlay : public engine::Behaviour, public RewardReceiver {
 public:
  using ObjectRef = engine::Ref<engine::Object>;
  using SpritePtr = std::shared_ptr<engine::Sprite>;

  // Fields, in declared order (editor values unless noted).
  ObjectRef SwipeHand;
  ObjectRef CameraHand;
  ObjectRef TutorialImage;
  ObjectRef Envoirment;  // template
  ObjectRef publics;
  ObjectRef dashboard;
  ObjectRef D;
  ObjectRef R;
  std::vector<std::shared_ptr<engine::Material>> busMs;
  bool assignMat = false;
  ObjectRef race, brake, left, right, steering;
  ObjectRef race1, brake1, left1, right1, steering1;
  int ParkingPoints = 0;  // set by the creation step
  ObjectRef ParkingPointImages;
  static engine::Ref<GamePlay> GP;
  ObjectRef buttonD;
  SpritePtr Gear_buttonD_on, Gear_buttonD_off, Gear_buttonR_on, Gear_buttonR_off;
  engine::Ref<engine::Image> UIButtons, SteeringButton;
  SpritePtr UI_buttonD_on, UI_buttonD_off, Steer_buttonR_on, Steer_buttonR_off;
  ObjectRef directionlight;
  engine::Ref<engine::Image> ShadowON, ShadowOFF;
  SpritePtr ON_Shadow_on, ON_Shadow_off, OFF_Shadow_on, OFF_Shadow_off;
  bool dollercheck = false;
  ObjectRef Player;  // the bus template in the editor; the live bus from the creation step on
  engine::Ref<engine::Slider> cmeraSlider;
  ObjectRef PausePanel;
  ObjectRef GameComplete;
  ObjectRef GameOver;
  engine::Ref<engine::Slider> SteeringMoveValue;
  ObjectRef HitSounds;
  ObjectRef CamToggle;
  ObjectRef Lifes;
  ObjectRef GameMap;
  bool DeveloperCheck = false;
  int CurrentLevel = 0;
  std::vector<engine::TemplateRef> Levels;  // by level index, loaded when played
  ObjectRef PlayerPosition;                 // creation step
  ObjectRef _MainCamera;                    // start step
  ObjectRef KivReverseLight;                // start step
  int soundnumbr = 0;                       // creation step

 private:
  bool restart = false;

 public:
  engine::Ref<engine::Slider> AudioSlider;
  engine::Ref<engine::Text> lifestext;

 private:
  int shadowindex = 0;

 public:
  ObjectRef freecashVP;
  ObjectRef VideoNotPanel;
  ObjectRef VideoPanel;
  ObjectRef VideoPanel2xCash;
  ObjectRef rateuspanel;
  // Shown instead of play when the level's data is bad: a message and the
  // way back to the level selection.
  ObjectRef LevelErrorPanel;

  // Engine steps.
  void awake() override;
  void start() override;
  void onDestroy() override;

  // Rewards and "no video" reach the screen through RewardReceiver.
  void receiveReward() override;
  void receiveVideoNotAvailable() override;
  void showVideoNotPanel() override;

  // Level building and the HUD.
  // Bad level data (no template, a template that does not load, no
  // "TotalParkings") throws a DataError naming the level.
  void LoadLevel();
  void uipatternsStart();
  void Assigningbusmaterials();
  void LifeImages();
  void tutorialstart();
  void turorialstop();
  void parkingPointLogicStart();

  // Level end, pause and progression.
  void LevelsIncrement();
  void ShowRateuspanel();
  void RateUS();
  void PauseBtn();
  void ResumeBtn();
  void NextBtn();
  void Restartbtn();
  void Levelsbtn();
  void Homesbtn();
  void BodyShopbtn();
  void ShowRewardedVideo();
  void VideoAdNotAvailable();
  void RewardeResult();

  // Driving settings.
  void ChangeController(int index);
  void shadowsOFF_Btn();
  void shadowsON_Btn();
  void SteeringMoveSpeed();
  void AudioSliderValue();
  void PlayWithCamera();

  // Gears, camera views and mirrors.
  void ChangeGear();
  void CameraToggle();
  void MirrorsSettings();
  void MirrorsSettingsOFF();
  void _mainCamera_FOV();
  void orbitCamOn();

 private:
  // The live bus's vehicle controller is told to stop or resume taking input.
  void setBusControllable(bool controllable);
  // The template path of the level being played, for messages.
  std::string levelName() const;
  void showLevelError();

  bool m_noLevel = false;  // the level could not be built: nothing to play
  ObjectRef m_level;       // the placed level
  int camindex = 0;
  bool mirrors = false;
  bool dashboardCam = false;
};
