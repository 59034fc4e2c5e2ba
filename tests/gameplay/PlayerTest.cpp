// The bus rules: crashes and fail zones against the spare lives, respawns,
// life pickups, the finish zone and the warning sound.

#include "GameplayTestKit.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/vehicle/VehicleController.h"
#include "state/Keys.h"

using engine::Prefs;

namespace gameplaytest {
namespace {

// Calls the bus's collision and trigger handlers directly with objects found by name, then steps
// the world to see what follows after a delay. Lives and levels go into the preferences before the
// scene loads, and results are read back from the preferences, the components, the panels and the
// log.
class PlayerTest : public GameplayTest {
 protected:
  void crashInto(const std::string& name) { player().onCollisionEnter(collisionWith(find(name))); }
  void enter(const std::string& name) { player().onTriggerEnter(colliderOf(name)); }
  // A kinematic body is no longer moved by forces. This is separate from the controls: a finish
  // takes the controls away but leaves the body free.
  bool frozen() const { return bus().getComponentPtr<engine::Rigidbody>()->isKinematic(); }
  bool controllable() const { return bus().getComponentPtr<vehicle::VehicleController>()->controllable; }
  // Counts the interactable hearts among the first three. One more is lit than there are spare
  // lives: Life 1 lights two, Life 0 lights one.
  int litHearts() const {
    int lit = 0;
    for (std::size_t i = 0; i < 3; ++i)
      lit += find("HUD/Lifes").child(i)->getComponentPtr<engine::Button>()->interactable() ? 1 : 0;
    return lit;
  }
  void moveBus(const glm::vec3& p) {
    bus().getComponentPtr<vehicle::VehicleController>()->teleport(p, glm::quat(1, 0, 0, 0));
  }
};

TEST_F(PlayerTest, CrashWithASpareLifeTakesItAndRespawnsAfterTwoSeconds) {
  Prefs::setInt(keys::Life, 1);
  loadGamePlay();
  glm::vec3 spawn = world->findWithTag("PlayerPos")->position();
  // Away from the spawn point, so the distance check after the respawn can only pass if the bus
  // was brought back.
  moveBus({20, 1.2f, 20});
  EXPECT_EQ(litHearts(), 2);
  crashInto("Cone");
  EXPECT_EQ(Prefs::getInt(keys::Life), 0);
  EXPECT_EQ(litHearts(), 1) << "the heart goes out with the life, not at the respawn";
  EXPECT_TRUE(frozen());
  EXPECT_FALSE(controllable());
  EXPECT_TRUE(log.contains("life minus"));
  EXPECT_TRUE(log.contains("getting life"));
  EXPECT_TRUE(world->find("Boom(Clone)"));  // the crash effect
  // A second crash while the first is pending is ignored.
  crashInto("Cone");
  EXPECT_EQ(Prefs::getInt(keys::Life), 0);

  // 1.9 s and then 0.2 s more bracket the two-second delay: still frozen just before it, released
  // just after.
  seconds(1.9f);
  EXPECT_TRUE(frozen());
  seconds(0.2f);
  EXPECT_FALSE(frozen());
  EXPECT_TRUE(controllable());
  EXPECT_LT(glm::distance(bus().position(), spawn), 0.5f);

  // With no spare life left the next crash loses the level.
  crashInto("Cone");
  EXPECT_TRUE(player().gameOver());
  EXPECT_TRUE(log.contains("pichkiooouuuun"));
  EXPECT_TRUE(parking::instance->GameOver);
  EXPECT_EQ(Prefs::getInt(keys::Life), 0);
}

TEST_F(PlayerTest, FinalCrashShowsTheLostPanelAfterTwoSeconds) {
  // A count above the maximum is not spent as a spare life: with 3 stored the crash loses the
  // level and 3 stays stored.
  for (int life : {0, 3}) {  // none left, or more than MaxLifes
    Prefs::setInt(keys::Life, life);
    Prefs::setInt(keys::CurrentLevel, 2);
    loadGamePlay();
    crashInto("Cone");
    EXPECT_TRUE(player().gameOver());
    EXPECT_TRUE(frozen());
    EXPECT_EQ(parking::instance->PI->fillAmount(), 0.f);
    seconds(1.9f);
    EXPECT_FALSE(active("HUD/GameOverPanel"));
    seconds(0.2f);
    EXPECT_TRUE(active("HUD/GameOverPanel"));
    EXPECT_EQ(Prefs::getInt(keys::Life), life);  // losing does not touch the lives
    // CurrentLevel counts from zero and LastLevel from one, so index 2 is stored as level 3.
    EXPECT_EQ(Prefs::getInt(keys::LastLevel), 3);
    EXPECT_TRUE(log.contains("Prog:: Fail:Level"));
    EXPECT_TRUE(log.contains("gameover"));
  }
}

TEST_F(PlayerTest, FailZoneTakesOneLifePerIncidentButRespawnsEachTime) {
  Prefs::setInt(keys::Life, 2);
  loadGamePlay();
  enter("Water");
  EXPECT_EQ(Prefs::getInt(keys::Life), 1);
  enter("Water");  // pending: no second life
  EXPECT_EQ(Prefs::getInt(keys::Life), 1);
  // A fail zone gives the bus back within 0.6 s, well before the two seconds a crash takes.
  seconds(0.6f);
  EXPECT_FALSE(frozen());
  EXPECT_TRUE(controllable());

  // Lives are changed in the running scene; the next incident goes by the stored count, so no
  // reload is needed.
  Prefs::setInt(keys::Life, 0);
  enter("Water");
  EXPECT_TRUE(player().gameOver());
  EXPECT_FALSE(frozen());  // the fail zone does not freeze the bus
  seconds(1.1f);
  EXPECT_TRUE(active("HUD/GameOverPanel"));
  EXPECT_FALSE(controllable());
}

TEST_F(PlayerTest, TwoFailZonesAtOnceAreOneIncidentAndOneLoss) {
  // The last spare life: the second zone finds the incident in progress,
  // not an empty life count.
  Prefs::setInt(keys::Life, 1);
  loadGamePlay();
  enter("Water");
  enter("Water");
  EXPECT_EQ(Prefs::getInt(keys::Life), 0);
  EXPECT_FALSE(player().gameOver());
  seconds(0.6f);
  EXPECT_FALSE(frozen());
  EXPECT_TRUE(controllable());

  // No spare life: one fail event, one lost panel flow.
  enter("Water");
  enter("Water");
  crashInto("Cone");
  // Long enough for the lost panel of either a fail zone or a crash, so a second flow would show
  // up in the counts below.
  seconds(2.5f);
  EXPECT_TRUE(player().gameOver());
  EXPECT_TRUE(active("HUD/GameOverPanel"));
  EXPECT_EQ(log.count("Prog:: Fail:Level"), 1u);
  EXPECT_EQ(log.count("gameover"), 1u);
  EXPECT_EQ(log.count("pichkiooouuuun"), 1u);
}

TEST_F(PlayerTest, FinishCompletesOnceAndBlocksCrashesButNotFailZones) {
  Prefs::setInt(keys::Life, 1);
  Prefs::setInt(keys::CurrentLevel, 2);
  loadGamePlay();
  enter("Finish");
  EXPECT_TRUE(player().gameComplete());
  EXPECT_TRUE(active("Finish/Flag"));
  EXPECT_FALSE(controllable());
  EXPECT_FALSE(frozen());
  enter("Finish");
  EXPECT_EQ(log.count("GameComple"), 1u);
  // A completed level ignores the crash, so the spare life stays for the fail zone at the end to
  // take.
  crashInto("Cone");
  EXPECT_EQ(Prefs::getInt(keys::Life), 1);
  seconds(3.1f);
  EXPECT_TRUE(active("HUD/GameComplete"));
  // The win moves the zero-based index from 2 to 3, while LastLevel holds the one-based number of
  // the level just won, also 3.
  EXPECT_EQ(Prefs::getInt(keys::CurrentLevel), 3);
  EXPECT_EQ(Prefs::getInt(keys::LastLevel), 3);
  EXPECT_TRUE(active("HUD/RatePanel"));
  enter("Water");
  EXPECT_EQ(Prefs::getInt(keys::Life), 0);
}

// Relies on the level starting without a spare life; with one, the crash would lead to a respawn
// and the finish would still count.
TEST_F(PlayerTest, FinishDoesNothingOnceTheLevelIsLost) {
  loadGamePlay();
  crashInto("Cone");
  enter("Finish");
  EXPECT_FALSE(player().gameComplete());
  EXPECT_FALSE(active("Finish/Flag"));
}

TEST_F(PlayerTest, LifePickupAddsALifeAndMovesTheRespawnPoint) {
  // Pickups add a life only up to two. A stored count already above that, such as 5, is neither
  // raised nor cut back.
  for (auto [before, after] : {std::pair{0, 1}, {1, 2}, {2, 2}, {5, 5}}) {
    Prefs::setInt(keys::Life, before);
    loadGamePlay();
    engine::Ref<engine::Object> pickup = world->find("Pickup");
    // Read before the pickup is taken, because taking it detaches this child and makes it the new
    // spawn point.
    glm::vec3 marker = pickup->child(0)->position();
    enter("Pickup");
    EXPECT_EQ(Prefs::getInt(keys::Life), after) << before;
    EXPECT_TRUE(pickup->child(0)->activeSelf());  // the effect (second child, now first)
    EXPECT_EQ(player().CurrentSpawnPosition->parentPtr(), nullptr);
    EXPECT_LT(glm::distance(player().CurrentSpawnPosition->position(), marker), 1e-4f);
    seconds(1.1f);
    // The reference turns false once the pickup is destroyed, about a second after it was taken.
    EXPECT_FALSE(pickup);
    EXPECT_TRUE(player().CurrentSpawnPosition);  // the marker outlives the pickup
  }
}

TEST_F(PlayerTest, WarningSoundFollowsTheObstacleVolume) {
  loadGamePlay();
  auto* sensor = find("sensor").getComponentPtr<engine::AudioSource>();
  player().onTriggerEnter(colliderOf("Cone/Warning"));
  EXPECT_TRUE(sensor->enabled());
  player().onTriggerExit(colliderOf("Cone/Warning"));
  EXPECT_FALSE(sensor->enabled());
}

TEST_F(PlayerTest, DrivingIntoAnObstacleIsACrash) {
  Prefs::setInt(keys::Life, 1);
  loadGamePlay();
  engine::Object& cone = find("Cone");
  // Put the bus 12 m short of the cone, facing it, and drive.
  glm::quat facing = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));
  // A quarter turn about the Y axis points the bus along +X, so it has to start on the cone's -X
  // side.
  bus().getComponentPtr<vehicle::VehicleController>()->teleport(cone.position() + glm::vec3(-14, 0.8f, 0),
                                                                facing);
  bus().getComponentPtr<vehicle::VehicleController>()->holdInput({1.f, 0.f, 0.f, false}, 10.f);
  int frame = 0;
  // Stops at the first incident. The frame limit makes a bus that never reaches the cone fail the
  // test instead of looping forever.
  for (; frame < 600 && !player().incidentPending(); ++frame) frames(1);
  EXPECT_TRUE(player().incidentPending());
  EXPECT_GT(frame, 30);  // it had to drive there
  EXPECT_EQ(Prefs::getInt(keys::Life), 0);
}

}  // namespace
}  // namespace gameplaytest
