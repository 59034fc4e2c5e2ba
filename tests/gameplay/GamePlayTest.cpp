// The gameplay scene controller: building the level, the start of play, the
// parking point choice, the life display, the tutorial, and the level-end,
// pause and progression operations.

#include <limits>
#include <set>

#include "GameplayTestKit.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Settings.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/VehicleController.h"
#include "state/Keys.h"
#include "state/Ranges.h"

using engine::Prefs;

namespace gameplaytest {
namespace {

class GamePlayTest : public GameplayTest {};

// The false leaves out the start step, so this sees what the creation step alone has done.
TEST_F(GamePlayTest, CreationStepBuildsTheLevelAndPlacesTheBus) {
  loadGamePlay(false);
  EXPECT_EQ(GamePlay::GP.get(), nullptr);  // published by the start step only
  auto* gp = find("GamePlay").getComponentPtr<GamePlay>();
  // Counts the points that can be drawn: the last child is left out, so the indices are 0 to 2.
  EXPECT_EQ(gp->ParkingPoints, 3);
  EXPECT_TRUE(log.contains("Total Parking Points = 3"));
  engine::Object& spawn = *world->findWithTag("PlayerPos");
  EXPECT_NEAR(glm::distance(bus().position(), spawn.position()), 0.f, 1e-4f);
  EXPECT_EQ(gp->Player.get(), &bus());
  // The camera rig is freed from the bus.
  EXPECT_EQ(world->find("CarCam")->parentPtr(), nullptr);
  // A fresh install never opens point 0 ("ParkPoint" reads 0) and never the last child.
  int open = openPoint();
  EXPECT_TRUE(open == 1 || open == 2) << open;
  // Two records of one draw: ParkPoint keeps the next fresh start off this point, RestartLevel
  // lets a restart open it again.
  EXPECT_EQ(Prefs::getInt(keys::ParkPoint), open);
  EXPECT_EQ(Prefs::getInt(keys::RestartLevel), open);
  EXPECT_GE(gp->soundnumbr, 0);
  EXPECT_LT(gp->soundnumbr, 7);
}

// Keys are set to values unlike their defaults, so that a write shows. LastLevel counts from 1 and
// CurrentLevel from 0, hence 3 for a stored 2, and a reverse gear left from an earlier play is
// reset.
TEST_F(GamePlayTest, StartStepWritesTheStartKeysAndSendsTheStartEvent) {
  Prefs::setInt(keys::CurrentLevel, 2);
  Prefs::setInt(keys::Rev, 1);
  Prefs::setInt(keys::shadow, 1);
  loadGamePlay();
  EXPECT_EQ(GamePlay::GP.get(), find("GamePlay").getComponentPtr<GamePlay>());
  EXPECT_EQ(Prefs::getInt(keys::LastLevel), 3);
  EXPECT_EQ(Prefs::getInt(keys::restartlevelCopy), 2);
  EXPECT_EQ(Prefs::getInt(keys::Rev), 0);
  EXPECT_EQ(Prefs::getInt(keys::shadow), 1);  // written back as read
  EXPECT_EQ(Prefs::getInt(keys::MyControls), 0);
  EXPECT_TRUE(active("HUD/Publics"));
  EXPECT_TRUE(bus().child(0)->activeSelf());
  EXPECT_FALSE(bus().child(1)->activeSelf());
  EXPECT_TRUE(log.contains("Prog:: Start:GamePlay"));
  EXPECT_EQ(log.count("error:"), 0u) << log.lines().back();
}

// The limit is a stored count: 0 and 1 still show the picture, 2 and above do not. Each value is
// set before a new load, which decides.
TEST_F(GamePlayTest, TutorialPictureShowsOnlyForTheFirstTwoShowings) {
  for (auto [gsft, shown] : {std::pair{0, true}, {1, true}, {2, false}, {9, false}}) {
    Prefs::setInt(keys::GSFT, gsft);
    loadGamePlay();
    EXPECT_EQ(active("HUD/TutorialImage"), shown) << "GSFT " << gsft;
  }
}

// The checks at 6.9 s and 7.1 s enclose the seven seconds. A showing raises GSFT from 0 to 1; once
// GSFT is 2 the call shows no hand and leaves shadow at 0.
TEST_F(GamePlayTest, TutorialHintsRunSevenSecondsAndCountThemselves) {
  loadGamePlay();
  GamePlay::GP->tutorialstart();
  EXPECT_TRUE(active("HUD/SwipeHand"));
  EXPECT_TRUE(active("HUD/CameraHand"));
  EXPECT_EQ(Prefs::getInt(keys::shadow), 1);
  seconds(6.9f);
  EXPECT_TRUE(active("HUD/SwipeHand"));
  seconds(0.2f);
  EXPECT_FALSE(active("HUD/SwipeHand"));
  EXPECT_EQ(Prefs::getInt(keys::GSFT), 1);

  Prefs::setInt(keys::GSFT, 2);
  Prefs::setInt(keys::shadow, 0);
  GamePlay::GP->tutorialstart();
  EXPECT_FALSE(active("HUD/SwipeHand"));
  EXPECT_EQ(Prefs::getInt(keys::shadow), 0);
}

// Patterns 0 and 1 each hide the other set. A stored 2 fits neither, so both sets stay on the
// screen.
TEST_F(GamePlayTest, ControlLayoutShowsTheChosenSet) {
  for (auto [pattern, first, second] : {std::tuple{0, true, false}, {1, false, true}, {2, true, true}}) {
    Prefs::setInt(keys::UIPattern, pattern);
    loadGamePlay();
    EXPECT_EQ(active("HUD/Set1/Gas"), first) << pattern;
    EXPECT_EQ(active("HUD/Set1/Steering Wheel"), first) << pattern;
    EXPECT_EQ(active("HUD/Set2/GasUI2"), second) << pattern;
    EXPECT_EQ(active("HUD/Set2/Steering Wheel UI2"), second) << pattern;
  }
}

// Restart is a one-shot flag: Restartbtn sets it, the reloaded scene opens the point in
// RestartLevel and clears it, so the next start draws anew.
TEST_F(GamePlayTest, RestartReopensThePointAndFreshStartsNeverRepeatIt) {
  loadGamePlay();
  int first = openPoint();
  GamePlay::GP->Restartbtn();
  EXPECT_EQ(Prefs::getInt(keys::Restart), 1);
  frames(2);
  EXPECT_EQ(openPoint(), first);
  EXPECT_EQ(Prefs::getInt(keys::Restart), 0);

  int previous = first;
  std::set<int> seen;
  for (int i = 0; i < 12; ++i) {
    GamePlay::GP->NextBtn();
    frames(2);
    int now = openPoint();
    EXPECT_NE(now, previous);
    EXPECT_GE(now, 0);
    EXPECT_LT(now, 3);  // the last child is never drawn
    seen.insert(now);
    previous = now;
  }
  // Draws that merely swapped between two points would also avoid repeats, so the set has to hold
  // all three.
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(GamePlayTest, GroupsTooSmallToRedrawAndStaleRestartIndicesStillPlaceTheBus) {
  // One choosable point and "ParkPoint" 0: the redraw could never differ.
  Prefs::setInt(keys::CurrentLevel, 1);
  // Level index 1 has a single point to choose, number 0, and ParkPoint already reads 0. Drawing
  // until the number differs would never end, so the same point has to be allowed again.
  loadGamePlay();
  EXPECT_EQ(openPoint(), 0);
  EXPECT_TRUE(world->find("PlayerCar(Clone)"));

  // A restart index the level does not have: a new point, and the bus.
  Prefs::setInt(keys::CurrentLevel, 2);
  Prefs::setInt(keys::Restart, 1);
  // Level index 2 offers two points, 0 and 1, so 5 must not be used as a child index. The flag is
  // cleared all the same, or the next load would ask for the bad index again.
  Prefs::setInt(keys::RestartLevel, 5);
  loadGamePlay();
  EXPECT_GE(openPoint(), 0);
  EXPECT_EQ(Prefs::getInt(keys::Restart), 0);
  EXPECT_TRUE(world->find("PlayerCar(Clone)"));
  EXPECT_TRUE(log.contains("stored parking point 5 does not exist"));
}

TEST_F(GamePlayTest, DeveloperCheckUsesTheEditorLevelAndBadStoredLevelsFallBack) {
  nlohmann::json scene =
      engine::SceneFile::parse(engine::SceneFile::read(fixtureDir() + "/scenes/game.json"), "game.json");
  // The edit relies on GamePlay being the first component of its object in the fixture scene.
  for (auto& o : scene["objects"])
    if (o["name"] == "GamePlay") {
      o["components"][0]["DeveloperCheck"] = true;
      o["components"][0]["CurrentLevel"] = 2;
    }
  // The stored level would give 3 parking points and the editor's level gives 2, so the count
  // tells which one was used.
  Prefs::setInt(keys::CurrentLevel, 0);
  world->loadSceneFromText(scene.dump(), "developer.json");
  EXPECT_EQ(find("GamePlay").getComponentPtr<GamePlay>()->ParkingPoints, 2);  // level_three: 3 points

  // A stored level with no template plays level index 0, and the progress
  // written agrees with it: never "LastLevel" 8, never an overflow.
  for (int stored : {7, -1, 35, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    log.clear();
    Prefs::setInt(keys::CurrentLevel, stored);
    loadGamePlay();
    EXPECT_TRUE(log.contains("no level template for level index " + std::to_string(stored))) << stored;
    EXPECT_EQ(find("GamePlay").getComponentPtr<GamePlay>()->ParkingPoints, 3) << stored;
    EXPECT_TRUE(world->find("PlayerCar(Clone)")) << stored;
    EXPECT_EQ(Prefs::getInt(keys::CurrentLevel), 0) << stored;
    EXPECT_EQ(Prefs::getInt(keys::LastLevel), 1) << stored;
    // Advancing starts from the repaired index 0, so both keys end at 1. Had the stored maximum
    // been kept, adding 1 to it would overflow an int.
    GamePlay::GP->LevelsIncrement();
    EXPECT_EQ(Prefs::getInt(keys::CurrentLevel), 1) << stored;
    EXPECT_EQ(Prefs::getInt(keys::LastLevel), 1) << stored;
  }
}

TEST_F(GamePlayTest, AnEmptyLevelListIsOneClearLineAndNoCrash) {
  nlohmann::json scene =
      engine::SceneFile::parse(engine::SceneFile::read(fixtureDir() + "/scenes/game.json"), "game.json");
  for (auto& o : scene["objects"])
    if (o["name"] == "GamePlay") o["components"][0]["Levels"] = nlohmann::json::array();
  world->loadSceneFromText(scene.dump(), "no_levels.json");
  // Several frames, so an error repeated on each frame would raise the count above 1.
  frames(3);
  EXPECT_TRUE(log.contains("the scene lists no level templates"));
  EXPECT_EQ(log.count("error:"), 1u) << log.lines().back();
  EXPECT_FALSE(world->find("PlayerCar(Clone)"));
}

// Bad level data is found as the level loads: one line naming it, the
// world's data fault (a run started on the scene stops on it), and for the
// player a message with the way back instead of a level without a bus.
TEST_F(GamePlayTest, BadLevelDataShowsTheLevelErrorPanelAndLeadsBackToTheLevels) {
  struct Case {
    nlohmann::json levels;
    const char* said;
  };
  // Three stages can fail: no template to pick, a template that loads but lacks TotalParkings, and
  // one that is not valid JSON. The second gets as far as a readable level, which is why
  // NoParkings(Clone) is looked for at the end.
  const Case cases[] = {
      {nlohmann::json::array(), "the scene lists no level templates"},
      {{{{"template", "templates/level_no_parkings.json"}}},
       "level_no_parkings.json: the level has no object named \"TotalParkings\""},
      {{{{"template", "templates/level_malformed.json"}}}, "level_malformed.json: $: malformed JSON"},
  };
  for (const Case& c : cases) {
    log.clear();
    nlohmann::json scene =
        engine::SceneFile::parse(engine::SceneFile::read(fixtureDir() + "/scenes/game.json"), "game.json");
    for (auto& o : scene["objects"])
      if (o["name"] == "GamePlay") o["components"][0]["Levels"] = c.levels;
    world->loadSceneFromText(scene.dump(), "bad_level.json");
    frames(2);
    EXPECT_NE(world->dataFault().find(c.said), std::string::npos) << world->dataFault();
    EXPECT_EQ(log.count("error:"), 1u) << c.said;
    EXPECT_TRUE(log.contains(c.said)) << c.said;
    EXPECT_TRUE(active("HUD/LevelErrorPanel")) << c.said;
    EXPECT_FALSE(active("HUD/Set1/Gas")) << "no controls to drive nothing with";
    EXPECT_FALSE(world->find("PlayerCar(Clone)"));
    EXPECT_FALSE(world->find("NoParkings(Clone)")) << "nothing of the broken level is left";
  }
  // The last broken level is still loaded here, so the way back has to work with no bus and no
  // points.
  find("GamePlay").getComponentPtr<GamePlay>()->Levelsbtn();
  frames(2);
  EXPECT_EQ(world->sceneName(), "LevelSelection");
}

// Life holds the spare lives, and the one being played is lit as well: 0 lights one heart and 2
// all three. Loading has to set them, as nothing here calls LifeImages.
TEST_F(GamePlayTest, HeartsShowTheLivesFromTheFirstFrame) {
  for (int life : {0, 1, 2}) {
    Prefs::setInt(keys::Life, life);
    loadGamePlay();
    int lit = 0;
    for (std::size_t i = 0; i < 3; ++i)
      lit += find("HUD/Lifes").child(i)->getComponentPtr<engine::Button>()->interactable() ? 1 : 0;
    EXPECT_EQ(lit, life + 1) << "Life " << life;
  }
}

// Calls LifeImages directly on stored values, two of them out of range: 5 lights three icons and
// -3 still lights one, with no error logged.
TEST_F(GamePlayTest, LifeIconsLightOneMoreThanTheSpareLives) {
  loadGamePlay();
  struct Case {
    int life;
    bool lit[3];
  };
  for (const Case& c :
       {Case{0, {true, false, false}}, Case{1, {true, true, false}}, Case{2, {true, true, true}},
        Case{5, {true, true, true}}, Case{-3, {true, false, false}}}) {
    Prefs::setInt(keys::Life, c.life);
    GamePlay::GP->LifeImages();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(find("HUD/Lifes")
                    .child(static_cast<std::size_t>(i))
                    ->getComponentPtr<engine::Button>()
                    ->interactable(),
                c.lit[i])
          << "Life " << c.life << " icon " << i;
  }
  EXPECT_EQ(log.count("error:"), 0u);
}

// LastLevel becomes the old index plus 1, and CurrentLevel moves on unless it is the last. The
// unlock only rises: from index 5 a lock of 3 becomes 6, while a lock of 9 stays.
TEST_F(GamePlayTest, LevelAdvanceStopsAtTheLastLevelAndRaisesTheUnlock) {
  loadGamePlay();
  constexpr int kLast = keys::kLastLevelIndex;
  struct Case {
    int current, lock;
    int lastAfter, currentAfter, lockAfter;
  };
  for (const Case& c : {Case{5, 3, 6, 6, 6}, Case{5, 9, 6, 6, 9}, Case{kLast, kLast, kLast + 1, kLast, kLast},
                        Case{0, 0, 1, 1, 1}}) {
    Prefs::setInt(keys::CurrentLevel, c.current);
    Prefs::setInt(keys::LockLevels, c.lock);
    GamePlay::GP->LevelsIncrement();
    EXPECT_EQ(Prefs::getInt(keys::LastLevel), c.lastAfter) << c.current;
    EXPECT_EQ(Prefs::getInt(keys::CurrentLevel), c.currentAfter) << c.current;
    EXPECT_EQ(Prefs::getInt(keys::LockLevels), c.lockAfter) << c.current;
  }
  EXPECT_TRUE(log.contains("levels Update"));
}

TEST_F(GamePlayTest, SkipByVideoAdvancesExceptAtTheLastLevelAndLeavesForTheLevelSelection) {
  loadGamePlay();
  // At the last index the three keys must stay as they are. An ordinary advance would have written
  // LastLevel, so the 4 shows that none took place.
  Prefs::setInt(keys::CurrentLevel, keys::kLastLevelIndex);
  Prefs::setInt(keys::LockLevels, 12);
  Prefs::setInt(keys::LastLevel, 4);
  find("HUD/VideoPanel").setActive(true);
  GamePlay::GP->RewardeResult();
  EXPECT_FALSE(active("HUD/VideoPanel"));
  EXPECT_EQ(Prefs::getInt(keys::CurrentLevel), keys::kLastLevelIndex);
  EXPECT_EQ(Prefs::getInt(keys::LockLevels), 12);
  EXPECT_EQ(Prefs::getInt(keys::LastLevel), 4);
  frames(1);
  EXPECT_EQ(world->sceneName(), "LevelSelection");

  loadGamePlay();
  Prefs::setInt(keys::CurrentLevel, 3);
  GamePlay::GP->RewardeResult();
  EXPECT_EQ(Prefs::getInt(keys::CurrentLevel), 4);
  EXPECT_EQ(Prefs::getInt(keys::LockLevels), 12);
}

// Pausing takes the bus from the player and does not stop time. Half a second of frames must
// therefore show on the clock; 0.4 leaves room for rounding.
TEST_F(GamePlayTest, PauseWithdrawsControlButTheClockRuns) {
  loadGamePlay();
  auto* vc = bus().getComponentPtr<vehicle::VehicleController>();
  GamePlay::GP->PauseBtn();
  EXPECT_TRUE(active("HUD/PausePanel"));
  EXPECT_FALSE(vc->controllable);
  double before = world->time().time;
  seconds(0.5f);
  EXPECT_GT(world->time().time, before + 0.4);
  GamePlay::GP->ResumeBtn();
  EXPECT_FALSE(active("HUD/PausePanel"));
  EXPECT_TRUE(vc->controllable);
}

TEST_F(GamePlayTest, RatePanelOpensUntilTheRateButtonIsPressed) {
  loadGamePlay();
  GamePlay::GP->ShowRateuspanel();
  EXPECT_TRUE(active("HUD/RatePanel"));
  // Closed by hand, so that an open panel at the end could only come from the second
  // ShowRateuspanel, which must do nothing once RateUS is stored.
  find("HUD/RatePanel").setActive(false);
  engine::Settings::instance().setString("links.storePage", "https://store.test/apps/details");
  GamePlay::GP->RateUS();
  EXPECT_EQ(Prefs::getInt(keys::RateUS), 1);
  ASSERT_FALSE(engine::Application::openedUrls().empty());
  EXPECT_NE(engine::Application::openedUrls().back().find("/apps/details?id="), std::string::npos);
  GamePlay::GP->ShowRateuspanel();
  EXPECT_FALSE(active("HUD/RatePanel"));
}

}  // namespace
}  // namespace gameplaytest

#include "gameplay/DashboardGearKiv.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/OrbitCamera.h"

namespace gameplaytest {
namespace {

// The helpers look objects up anew on each call, because a scene load replaces them and a kept
// reference would dangle.
class GearsAndViews : public GameplayTest {
 protected:
  DashboardGearKiv& gear() const { return *find("HUD/Publics/Gear").getComponentPtr<DashboardGearKiv>(); }
  vehicle::VehicleController& controller() const {
    return *bus().getComponentPtr<vehicle::VehicleController>();
  }
  // Returns the bare pointer for comparing identity: the same sprite object, not one that looks
  // alike.
  const engine::Sprite* spriteOf(const std::string& path) const {
    return find(path).getComponentPtr<engine::Image>()->sprite().get();
  }
};

TEST_F(GearsAndViews, ReverseAndDriveButtonsSetTheGearIndicatorsAndTheStoredFlag) {
  loadGamePlay();
  gear().ChangeGearKiv_R();
  seconds(1.f);
  EXPECT_EQ(controller().direction(), -1);
  EXPECT_EQ(Prefs::getInt(keys::Rev), 1);
  EXPECT_TRUE(active("HUD/R"));
  EXPECT_FALSE(active("HUD/D"));
  EXPECT_EQ(spriteOf("HUD/Gear_R"), GamePlay::GP->Gear_buttonR_on.get());
  EXPECT_TRUE(GamePlay::GP->KivReverseLight->activeSelf());  // follows the gear
  gear().ChangeGearKiv_D();
  seconds(1.f);
  EXPECT_EQ(controller().direction(), 1);
  EXPECT_EQ(Prefs::getInt(keys::Rev), 0);
  EXPECT_FALSE(GamePlay::GP->KivReverseLight->activeSelf());
}

TEST_F(GearsAndViews, TheHudShowsTheGearTheBusIsInWhicheverControlChangedIt) {
  loadGamePlay();
  GamePlay::GP->CameraToggle();
  GamePlay::GP->CameraToggle();  // dashboard view: reverse shows the mirrors
  // Checks one gear in each place that shows it: the gearbox, both button sprites, the two
  // letters, the mirrors, the stored flag and the reverse light. The text in after names the
  // change in a failure.
  auto expectShown = [&](bool reverse, const char* after) {
    EXPECT_EQ(controller().direction(), reverse ? -1 : 1) << after;
    EXPECT_EQ(spriteOf("HUD/Gear_R"),
              (reverse ? GamePlay::GP->Gear_buttonR_on : GamePlay::GP->Gear_buttonR_off).get())
        << after;
    EXPECT_EQ(spriteOf("HUD/Gear_D"),
              (reverse ? GamePlay::GP->Gear_buttonD_off : GamePlay::GP->Gear_buttonD_on).get())
        << after;
    EXPECT_EQ(active("HUD/R"), reverse) << after;
    EXPECT_EQ(active("HUD/D"), !reverse) << after;
    EXPECT_EQ(active("HUD/Mirrors/MirrorSet"), reverse) << after;
    EXPECT_EQ(Prefs::getInt(keys::Rev), reverse ? 1 : 0) << after;
    EXPECT_EQ(GamePlay::GP->KivReverseLight->activeSelf(), reverse) << after;
  };
  // A press is one frame with the key down; the second that follows lets the gear change finish
  // before anything is read.
  auto pressX = [&] {
    world->input().setKey("x", true);
    frames(1);
    world->input().setKey("x", false);
    seconds(1.f);
  };
  pressX();
  expectShown(true, "X");
  pressX();
  expectShown(false, "X again");
  // A change the gear control did not make (the gearbox told directly).
  controller().changeGear(-1);
  seconds(1.f);
  expectShown(true, "a direct gear change");
  controller().changeGear(0);
  seconds(1.f);
  expectShown(false, "a direct change back");
}

// Pausing clears controllable, and a gear press must then change nothing. If only the sprite or
// the stored flag moved, they would disagree with the bus.
TEST_F(GearsAndViews, GearButtonsDoNothingWhileTheBusCannotBeDriven) {
  loadGamePlay();
  GamePlay::GP->PauseBtn();
  const engine::Sprite* before = spriteOf("HUD/Gear_R");
  gear().ChangeGearKiv_R();
  seconds(1.f);
  EXPECT_EQ(controller().direction(), 1);
  EXPECT_EQ(spriteOf("HUD/Gear_R"), before);
  EXPECT_EQ(Prefs::getInt(keys::Rev), 0);
}

TEST_F(GearsAndViews, CameraButtonCyclesThreeViewsAndTheMirrorsFollowReverse) {
  loadGamePlay();
  engine::log::Capture views;
  engine::Object& rig = *world->find("CarCam");
  // Three presses go round: follow camera, dashboard, orbit. Child 0 and child 1 of the bus swap
  // in the dashboard view.
  GamePlay::GP->CameraToggle();
  EXPECT_TRUE(rig.getComponentPtr<vehicle::FollowCamera>()->enabled());
  EXPECT_FALSE(rig.getComponentPtr<vehicle::OrbitCamera>()->enabled());
  GamePlay::GP->CameraToggle();  // dashboard view, drive selected
  EXPECT_TRUE(active("HUD/Dashboard"));
  EXPECT_TRUE(active("HUD/CamToggle/DashOnly"));
  EXPECT_FALSE(active("HUD/Mirrors/MirrorSet"));
  EXPECT_FALSE(bus().child(0)->activeSelf());
  EXPECT_TRUE(bus().child(1)->activeSelf());
  // No frame runs between the press and the check, so the button itself has to switch the mirrors.
  // Leaving the dashboard view later hides them even with reverse still chosen.
  gear().ChangeGearKiv_R();
  EXPECT_TRUE(active("HUD/Mirrors/MirrorSet"));
  gear().ChangeGearKiv_D();
  EXPECT_FALSE(active("HUD/Mirrors/MirrorSet"));
  gear().ChangeGearKiv_R();  // the dashboard view still lets reverse show them
  EXPECT_TRUE(active("HUD/Mirrors/MirrorSet"));
  GamePlay::GP->CameraToggle();  // back to the orbit view
  EXPECT_FALSE(active("HUD/Mirrors/MirrorSet"));
  EXPECT_FALSE(active("HUD/Dashboard"));
  EXPECT_TRUE(rig.getComponentPtr<vehicle::OrbitCamera>()->enabled());
  EXPECT_TRUE(bus().child(0)->activeSelf());
  // Whole lines are compared, since a search for 1 would also match numbers inside other messages.
  auto exact = [&](const std::string& text) {
    return std::count(views.lines().begin(), views.lines().end(), text);
  };
  EXPECT_EQ(exact("1"), 1);
  EXPECT_EQ(exact("2"), 1);
}

}  // namespace
}  // namespace gameplaytest
