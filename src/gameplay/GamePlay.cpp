// GamePlay: building the level, the start of play, the life display and the
// tutorial. The level-end flows live in GamePlayFlow.cpp, the driving
// settings and camera views in GamePlaySettings.cpp.

#include "gameplay/GamePlay.h"

#include <string>

#include "ads/AdsManagerKiv.h"
#include "driving/DrivingSettings.h"
#include "gameplay/DashboardGearKiv.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/SceneQueries.h"
#include "platform/audio/AudioListener.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/OnScreenInput.h"
#include "platform/vehicle/VehicleController.h"
#include "state/Keys.h"
#include "state/Ranges.h"

using engine::Prefs;

// Set in start(), not in awake(), and left untouched by a screen whose level could not be built.
engine::Ref<GamePlay> GamePlay::GP;

// The level is built before the spawn marker is looked up, and the bus is placed at the marker's
// position and rotation. Player begins as the template and is then replaced by the instance, so
// later uses such as setBusControllable() act on the bus in the world. A DataError on the way
// shows the error panel and is thrown on.
void GamePlay::awake() {
  // First, so that a failure further down still leaves the screen reachable for rewards.
  RewardReceiver::add(*this);
  soundnumbr = engine::Random::range(0, 7);
  try {
    LoadLevel();
    PlayerPosition = world().findWithTag("PlayerPos");
    if (!PlayerPosition)
      throw engine::DataError(levelName() +
                              ": the level has no spawn marker (an object tagged \"PlayerPos\")");
    engine::Object& bus =
        world().instantiate(*Player, PlayerPosition->position(), PlayerPosition->rotation());
    Player = ObjectRef(&bus);
  } catch (const engine::DataError&) {
    showLevelError();
    throw;  // the step's one error line; a run started on this scene stops on it
  }
  // The camera rig follows the bus on its own from now on.
  engine::Object& carCam = gameplay::requireDescendant(*world().find("PlayerCar(Clone)"), "CarCam");
  // Without this the rig would stay a child of the bus and be carried along by its transform.
  carCam.setParent(nullptr, true);
}

// Names the level for error messages. An index outside the list yields the bare number, so this
// can be called while the index itself is the problem.
std::string GamePlay::levelName() const {
  if (CurrentLevel >= 0 && static_cast<std::size_t>(CurrentLevel) < Levels.size())
    return Levels[static_cast<std::size_t>(CurrentLevel)].path();
  return "level index " + std::to_string(CurrentLevel);
}

// Clears away the level and the driving controls after a failed awake(). Both control sets are
// hidden because the stored layout is only applied in start(), which m_noLevel makes return at
// once.
void GamePlay::showLevelError() {
  // Nothing of a half-built level is left to drive in: the player is told,
  // and offered the way back to the level selection.
  m_noLevel = true;
  // The handle is still empty when LoadLevel() threw before making the level, for example on an
  // empty list.
  if (engine::Object* level = m_level.get()) world().destroy(*level);
  for (const ObjectRef& o : {race, brake, left, right, steering, race1, brake1, left1, right1, steering1})
    if (o) o->setActive(false);
  if (LevelErrorPanel) LevelErrorPanel->setActive(true);
}

// Chooses the level index, then creates the surroundings, the level and its open parking point in
// that order. It throws DataError when there are no templates or the level has no parking group,
// which awake() turns into the error panel.
void GamePlay::LoadLevel() {
  if (Levels.empty())
    throw engine::DataError(
        "GamePlay: the scene lists no level templates (\"Levels\" is empty); there is no level to play");
  // With DeveloperCheck set, the index in the field is played instead of the stored one, and a
  // correction below is not stored either.
  if (!DeveloperCheck) CurrentLevel = Prefs::getInt(keys::CurrentLevel);
  world().instantiate(*Envoirment);
  if (CurrentLevel < 0 || static_cast<std::size_t>(CurrentLevel) >= Levels.size()) {
    // A stored level without a template would leave the player with no level
    // and no bus; play the first level instead, and store it, so the progress
    // written from now on is that of the level played (never 36, and no
    // arithmetic on an out-of-range index).
    engine::log::error("GamePlay: no level template for level index " + std::to_string(CurrentLevel) +
                       " (the scene has " + std::to_string(Levels.size()) + "); playing level index 0");
    CurrentLevel = 0;
    if (!DeveloperCheck) Prefs::setInt(keys::CurrentLevel, 0);
  }
  // Kept so that showLevelError() can destroy the level if a later step fails.
  m_level = ObjectRef(&world().instantiate(*Levels[static_cast<std::size_t>(CurrentLevel)]));
  engine::Ref<engine::Object> group = world().find("TotalParkings");
  if (!group)
    throw engine::DataError(levelName() +
                            ": the level has no object named \"TotalParkings\" (its parking points)");
  // The last child is left out of the draw: five children give 4, so indices 0 to 3 can be drawn.
  // An empty group gives -1, which the check for fewer than 1 in the next step catches.
  ParkingPoints = static_cast<int>(group->childCount()) - 1;
  engine::log::debug("Total Parking Points = " + std::to_string(ParkingPoints));
  parkingPointLogicStart();
}

// Opens one parking point. A restart reopens the stored point so the player meets the same task
// again; otherwise a point is drawn that differs from the previous draw where there is a choice.
void GamePlay::parkingPointLogicStart() {
  engine::Ref<engine::Object> group = world().find("TotalParkings");
  if (Prefs::getInt(keys::Restart) != 0) {
    int index = Prefs::getInt(keys::RestartLevel);
    // Cleared before the index is checked, so the request counts once even when the stored point
    // turns out not to exist.
    Prefs::setInt(keys::Restart, 0);
    // Checked against all children and not against ParkingPoints, so a restart may also reopen the
    // last child, which the draw leaves out.
    if (index >= 0 && static_cast<std::size_t>(index) < group->childCount()) {
      group->child(static_cast<std::size_t>(index))->setActive(true);
      return;
    }
    // The restarted level has no such point (the level advanced meanwhile):
    // open a fresh one rather than none.
    engine::log::warning("GamePlay: stored parking point " + std::to_string(index) +
                         " does not exist in this level; choosing a new one");
  }
  if (ParkingPoints < 1) {
    engine::log::warning("GamePlay: \"TotalParkings\" has no choosable parking point");
    return;
  }
  // The upper bound is not drawn: with ParkingPoints at 3, k is 0, 1 or 2.
  int k = engine::Random::range(0, ParkingPoints);
  engine::log::debug(std::to_string(k));
  // A different point is possible only with two or more choosable points;
  // with one, the redraw could never end.
  if (ParkingPoints >= 2) {
    // With three choosable points and 2 stored from the last draw, this repeats until k is 0 or 1.
    while (k == Prefs::getInt(keys::ParkPoint)) {
      k = engine::Random::range(0, ParkingPoints);
      engine::log::debug(std::to_string(k));
    }
  }
  // One number under two keys: ParkPoint is what the next draw avoids, RestartLevel is what a
  // restart reopens. Both are written only for a fresh draw.
  Prefs::setInt(keys::ParkPoint, k);
  Prefs::setInt(keys::RestartLevel, k);
  group->child(static_cast<std::size_t>(k))->setActive(true);
}

// Pairs with the add at the top of awake(), so no reward is sent to a destroyed screen.
void GamePlay::onDestroy() { RewardReceiver::remove(*this); }

void GamePlay::receiveReward() { RewardeResult(); }
void GamePlay::receiveVideoNotAvailable() { VideoAdNotAvailable(); }
void GamePlay::showVideoNotPanel() { VideoNotPanel->setActive(true); }

// Brings the HUD, the stored settings and the camera into their opening state. It relies on
// awake() having created the level and the bus, since it looks up tagged and named objects that
// come with them.
void GamePlay::start() {
  if (m_noLevel) return;  // said once by the creation step
  int tutorials = Prefs::getInt(keys::GSFT);
  if (tutorials == 0 || tutorials == 1) TutorialImage->setActive(true);
  // A gear control placed under this object collects its controllers when enabled, so it may only
  // come on now that awake() has made the bus.
  publics->setActive(true);
  // The hearts show the lives from the first frame, not from the first
  // respawn or pickup on.
  LifeImages();
  uipatternsStart();
  // From here on DashboardGearKiv's late step finds this screen; before, it returned without doing
  // anything.
  GP = engine::Ref<GamePlay>(this);
  ChangeController(Prefs::getInt(keys::MyControls));
  _MainCamera = world().findWithTag("PlayerCam");
  KivReverseLight = world().findWithTag("Rlight")->child(0);
  DrivingSettings::applyStoredVolume(*this);
  // The index counts from 0 and LastLevel from 1: index 4 is stored as 4 in restartlevelCopy and
  // as 5 in LastLevel.
  const int level = keys::levelIndex(Prefs::getInt(keys::CurrentLevel));
  Prefs::setInt(keys::restartlevelCopy, level);
  Prefs::setInt(keys::LastLevel, level + 1);
  SteeringMoveValue->setValue(Prefs::getFloat(keys::SteeringMoveValue));
  // Read back from the slider and not from the stored number, because the slider limits the value
  // to its range.
  vehicle::VehicleController::registered->highSpeedSteerSpeed = SteeringMoveValue->value();
  _MainCamera->getComponent<engine::Camera>()->setFieldOfView(cmeraSlider->value());
  if (assignMat) Assigningbusmaterials();
  // Play begins in drive, so a reverse flag left from an earlier run must not survive. This
  // matches the initial m_showsReverse of the gear control.
  Prefs::setInt(keys::Rev, 0);
  DrivingSettings::applyStoredShadows(*this);
  engine::Ref<engine::Object> bus = world().find("PlayerCar(Clone)");
  // The children are picked by position, so the bus template must keep its first two children in
  // this order.
  bus->child(0)->setActive(true);
  bus->child(1)->setActive(false);
  // Comes last, so a start step that throws further up is not reported as a started level.
  AdsManagerKiv::LogProgressionEvent(AdsManagerKiv::ProgressionStatus::Start, "Tolvan", "GamePlay");
}

// Shows one of the two control sets, hides the other and hands the shown one to the on-screen
// input. Without an input component the sets are still switched.
void GamePlay::uipatternsStart() {
  // The stored layout picks the control set the on-screen input drives with;
  // any other value binds none and leaves both sets as the scene has them.
  int pattern = Prefs::getInt(keys::UIPattern);
  auto* input = world().findComponent<vehicle::OnScreenInput>();
  if (pattern != 0 && pattern != 1) {
    if (input != nullptr) input->setControls({});
    return;
  }
  // Both arrays must keep the same order, since the elements are passed on by position: race,
  // brake, left, right, steering.
  const ObjectRef first[] = {race, brake, left, right, steering};
  const ObjectRef second[] = {race1, brake1, left1, right1, steering1};
  // Every reference in both sets is dereferenced here, so a scene using layout 0 or 1 must fill in
  // all ten.
  for (const auto& o : pattern == 0 ? first : second) o->setActive(true);
  for (const auto& o : pattern == 0 ? second : first) o->setActive(false);
  const ObjectRef* chosen = pattern == 0 ? first : second;
  if (input != nullptr) input->setControls({chosen[0], chosen[1], chosen[2], chosen[3], chosen[4]});
}

// Gives the object named "ParkingBus" a random material from busMs. The early return keeps the
// draw from running on an empty range, where no index would be valid.
void GamePlay::Assigningbusmaterials() {
  if (busMs.empty()) {
    engine::log::warning("GamePlay: assignMat is set but busMs is empty; \"ParkingBus\" keeps its material");
    return;
  }
  // The size itself is never drawn, so four materials give an index from 0 to 3.
  auto k = static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(busMs.size())));
  world().find("ParkingBus")->getComponent<engine::Renderer>()->setMaterial(busMs[k]);
  engine::log::debug("applied mat");
}

// Switches the three icons off and then lights them from the left, so a lower count than before
// also shows correctly. A stored Life of 1 lights icons 0 and 1; a value of 5 lights as many as
// exist. Lifes must have at least three children.
void GamePlay::LifeImages() {
  for (std::size_t i = 0; i < 3; ++i) {
    Lifes->child(i)->getComponent<engine::Button>()->setInteractable(false);
    engine::log::debug(std::to_string(i));
  }
  // One icon more than the spare lives, never past the icons there are.
  for (int i = 0; i <= Prefs::getInt(keys::Life) && static_cast<std::size_t>(i) < Lifes->childCount(); ++i)
    Lifes->child(static_cast<std::size_t>(i))->getComponent<engine::Button>()->setInteractable(true);
  // Covers a negative stored count, for which the loop above does not run at all: the first icon
  // stays lit.
  Lifes->child(0)->getComponent<engine::Button>()->setInteractable(true);
  engine::log::debug(std::to_string(Prefs::getInt(keys::Life)));
}

// Shows the two hand hints for seven seconds while the stored tutorial count is still 0 or 1, the
// same condition under which start() shows the tutorial image.
void GamePlay::tutorialstart() {
  int tutorials = Prefs::getInt(keys::GSFT);
  if (tutorials != 0 && tutorials != 1) return;
  shadowsOFF_Btn();
  SwipeHand->setActive(true);
  CameraHand->setActive(true);
  // The method is given by its registered name, so this string must match the entry in describe()
  // letter for letter.
  invoke("turorialstop", 7.f);
}

// Hides the hints and counts this showing: 0 becomes 1 and 1 becomes 2, after which neither
// start() nor tutorialstart() shows the tutorial again.
void GamePlay::turorialstop() {
  SwipeHand->setActive(false);
  CameraHand->setActive(false);
  Prefs::setInt(keys::GSFT, keys::addSaturating(keys::notBelowZero(Prefs::getInt(keys::GSFT)), 1));
}

// Needs the bus instance that awake() stores in Player. With the flag off, DashboardGearKiv also
// skips this bus, so the gear buttons and the gear action do nothing.
void GamePlay::setBusControllable(bool controllable) {
  Player->getComponent<vehicle::VehicleController>()->controllable = controllable;
}

// ---------------------------------------------------------------- registry

#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace {
void describe(engine::TypeBuilder<GamePlay>& t) {
  t.field("SwipeHand", &GamePlay::SwipeHand)
      .field("CameraHand", &GamePlay::CameraHand)
      .field("TutorialImage", &GamePlay::TutorialImage)
      .field("Envoirment", &GamePlay::Envoirment)
      .field("publics", &GamePlay::publics)
      .field("dashboard", &GamePlay::dashboard)
      .field("D", &GamePlay::D)
      .field("R", &GamePlay::R)
      .field("busMs", &GamePlay::busMs)
      .field("assignMat", &GamePlay::assignMat)
      .field("race", &GamePlay::race)
      .field("brake", &GamePlay::brake)
      .field("left", &GamePlay::left)
      .field("right", &GamePlay::right)
      .field("steering", &GamePlay::steering)
      .field("race1", &GamePlay::race1)
      .field("brake1", &GamePlay::brake1)
      .field("left1", &GamePlay::left1)
      .field("right1", &GamePlay::right1)
      .field("steering1", &GamePlay::steering1)
      .field("ParkingPoints", &GamePlay::ParkingPoints)
      .field("ParkingPointImages", &GamePlay::ParkingPointImages)
      .field("buttonD", &GamePlay::buttonD)
      .field("Gear_buttonD_on", &GamePlay::Gear_buttonD_on)
      .field("Gear_buttonD_off", &GamePlay::Gear_buttonD_off)
      .field("Gear_buttonR_on", &GamePlay::Gear_buttonR_on)
      .field("Gear_buttonR_off", &GamePlay::Gear_buttonR_off)
      .field("UIButtons", &GamePlay::UIButtons)
      .field("SteeringButton", &GamePlay::SteeringButton)
      .field("UI_buttonD_on", &GamePlay::UI_buttonD_on)
      .field("UI_buttonD_off", &GamePlay::UI_buttonD_off)
      .field("Steer_buttonR_on", &GamePlay::Steer_buttonR_on)
      .field("Steer_buttonR_off", &GamePlay::Steer_buttonR_off)
      .field("directionlight", &GamePlay::directionlight)
      .field("ShadowON", &GamePlay::ShadowON)
      .field("ShadowOFF", &GamePlay::ShadowOFF)
      .field("ON_Shadow_on", &GamePlay::ON_Shadow_on)
      .field("ON_Shadow_off", &GamePlay::ON_Shadow_off)
      .field("OFF_Shadow_on", &GamePlay::OFF_Shadow_on)
      .field("OFF_Shadow_off", &GamePlay::OFF_Shadow_off)
      .field("dollercheck", &GamePlay::dollercheck)
      .field("Player", &GamePlay::Player)
      .field("cmeraSlider", &GamePlay::cmeraSlider)
      .field("PausePanel", &GamePlay::PausePanel)
      .field("GameComplete", &GamePlay::GameComplete)
      .field("GameOver", &GamePlay::GameOver)
      .field("SteeringMoveValue", &GamePlay::SteeringMoveValue)
      .field("HitSounds", &GamePlay::HitSounds)
      .field("CamToggle", &GamePlay::CamToggle)
      .field("Lifes", &GamePlay::Lifes)
      .field("GameMap", &GamePlay::GameMap)
      .field("DeveloperCheck", &GamePlay::DeveloperCheck)
      .field("CurrentLevel", &GamePlay::CurrentLevel)
      .field("Levels", &GamePlay::Levels)
      .field("AudioSlider", &GamePlay::AudioSlider)
      .field("lifestext", &GamePlay::lifestext)
      .field("freecashVP", &GamePlay::freecashVP)
      .field("VideoNotPanel", &GamePlay::VideoNotPanel)
      .field("VideoPanel", &GamePlay::VideoPanel)
      .field("VideoPanel2xCash", &GamePlay::VideoPanel2xCash)
      .field("rateuspanel", &GamePlay::rateuspanel)
      .field("LevelErrorPanel", &GamePlay::LevelErrorPanel);
  // These methods share one signature, no arguments and no result, so a single loop can register
  // them. Methods that invoke() names as text must stay in this table.
  for (auto [name, fn] : std::initializer_list<std::pair<const char*, void (GamePlay::*)()>>{
           {"LoadLevel", &GamePlay::LoadLevel},
           {"uipatternsStart", &GamePlay::uipatternsStart},
           {"Assigningbusmaterials", &GamePlay::Assigningbusmaterials},
           {"LifeImages", &GamePlay::LifeImages},
           {"tutorialstart", &GamePlay::tutorialstart},
           {"turorialstop", &GamePlay::turorialstop},
           {"parkingPointLogicStart", &GamePlay::parkingPointLogicStart},
           {"LevelsIncrement", &GamePlay::LevelsIncrement},
           {"ShowRateuspanel", &GamePlay::ShowRateuspanel},
           {"RateUS", &GamePlay::RateUS},
           {"PauseBtn", &GamePlay::PauseBtn},
           {"ResumeBtn", &GamePlay::ResumeBtn},
           {"NextBtn", &GamePlay::NextBtn},
           {"Restartbtn", &GamePlay::Restartbtn},
           {"Levelsbtn", &GamePlay::Levelsbtn},
           {"Homesbtn", &GamePlay::Homesbtn},
           {"BodyShopbtn", &GamePlay::BodyShopbtn},
           {"ShowRewardedVideo", &GamePlay::ShowRewardedVideo},
           {"VideoAdNotAvailable", &GamePlay::VideoAdNotAvailable},
           {"RewardeResult", &GamePlay::RewardeResult},
           {"shadowsOFF_Btn", &GamePlay::shadowsOFF_Btn},
           {"shadowsON_Btn", &GamePlay::shadowsON_Btn},
           {"SteeringMoveSpeed", &GamePlay::SteeringMoveSpeed},
           {"AudioSliderValue", &GamePlay::AudioSliderValue},
           {"PlayWithCamera", &GamePlay::PlayWithCamera},
           {"ChangeGear", &GamePlay::ChangeGear},
           {"CameraToggle", &GamePlay::CameraToggle},
           {"MirrorsSettings", &GamePlay::MirrorsSettings},
           {"MirrorsSettingsOFF", &GamePlay::MirrorsSettingsOFF},
           {"_mainCamera_FOV", &GamePlay::_mainCamera_FOV},
           {"orbitCamOn", &GamePlay::orbitCamOn},
       })
    t.method(name, fn);
  // Registered apart from the table because it takes the scheme index and so has a different
  // pointer type.
  t.method("ChangeController", &GamePlay::ChangeController);
}
}  // namespace
void registerGamePlay(engine::TypeRegistry& registry) {
  engine::registerComponent<GamePlay>(registry, "GamePlay", describe);
}
