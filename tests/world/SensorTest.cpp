// The forward sensor (aiscene) and the stop sensor (DrawLine) on real ray
// casts: who halts, who is released, when the horn sounds, and what a ray
// into empty space leaves alone.

#include "WorldTestKit.h"
#include "world/DrawLine.h"
#include "world/TraficAI.h"
#include "world/aiscene.h"

namespace {

using worldtest::WorldTest;

// Two cars on long routes north; CarA has a forward sensor. Both wait on a
// zero frame first so tests can aim the rays before anything moves.
const char* kCars = R"(,
  {"name": "Route", "children": [{"name": "Far", "position": [0, 0, 150]}]},
  {"name": "CarA", "tag": "traffic", "position": [0, 0.05, 0], "components": [
    {"type": "CharacterController", "radius": 0.8, "height": 2, "center": [0, 1, 0]},
    {"type": "TraficAI", "Points": "Route", "wayPoints": 1, "speed": 1},
    {"type": "aiscene", "car": "CarA", "origin": "CarA/Sensor", "raylegth": 10}],
   "children": [{"name": "Sensor", "position": [0, 1, 1.5]}]},
  {"name": "CarB", "tag": "traffic", "position": [20, 0.05, 0], "components": [
    {"type": "CharacterController", "radius": 0.8, "height": 2, "center": [0, 1, 0]},
    {"type": "TraficAI", "Points": "Route", "wayPoints": 1, "speed": 1}]})";

class SensorTest : public WorldTest {
 protected:
  bool driving(const char* car) { return component<TraficAI>(car).enabled(); }
  void aim(const char* path, float yawDegrees) {
    object(path).setRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
  }
};

TEST_F(SensorTest, ForwardSensorHaltsWhileTheBusIsAheadAndHonksOncePerBlockAfterTheFirst) {
  load(kCars);
  frames(1, 0.f);
  moveBus({0, 0, 40});  // far ahead: detection has no length limit
  frames(3);
  EXPECT_FALSE(driving("CarA"));
  EXPECT_TRUE(driving("CarB"));
  EXPECT_EQ(horns(), 0u);  // the first block is silent
  EXPECT_EQ(log.count("layerdfd"), 3u);

  // The ray into empty space: still halted.
  moveBus({0, 0, -100});
  frames(5);
  EXPECT_FALSE(driving("CarA"));

  // Meeting anything else releases it and arms the horn; each later block honks once.
  aim("CarA/Sensor", 90);  // toward the wall
  frames(1);
  EXPECT_TRUE(driving("CarA"));
  for (int block = 1; block <= 2; ++block) {
    moveBus({20, 0, 0});  // between the car and the wall
    frames(4);
    EXPECT_FALSE(driving("CarA"));
    EXPECT_EQ(horns(), std::size_t(block));
    moveBus({0, 0, -100});
    frames(1);
    EXPECT_TRUE(driving("CarA"));
  }
  EXPECT_TRUE(component<aiscene>("CarA").HBool);
  EXPECT_TRUE(component<aiscene>("CarA").hit.object);
}

const char* kStopSensor = R"(,
  {"name": "Crossing", "position": [0, 1, 10], "rotation": [0, 90, 0],
   "components": [{"type": "DrawLine", "origin": "Crossing"}]})";

TEST_F(SensorTest, StopSensorHaltsAllTrafficAtOnceAndHonksOnTheFirstBlock) {
  load(std::string(kStopSensor) + kCars);
  frames(1, 0.f);
  EXPECT_EQ(component<DrawLine>("Crossing").cars.size(), 2u);
  moveBus({20, 0, 10});
  frames(1);
  EXPECT_FALSE(driving("CarA"));
  EXPECT_FALSE(driving("CarB"));
  EXPECT_EQ(horns(), 1u);  // armed from the start
  frames(30);
  EXPECT_EQ(horns(), 1u);  // once per block

  // Into empty space: everything stays halted.
  aim("Crossing", -90);
  moveBus({0, 0, -100});
  frames(10);
  EXPECT_FALSE(driving("CarA"));
  EXPECT_FALSE(driving("CarB"));

  // Meeting the wall releases everyone and arms the horn again.
  aim("Crossing", 90);
  frames(1);
  EXPECT_TRUE(driving("CarB"));
  EXPECT_TRUE(component<DrawLine>("Crossing").h);
  EXPECT_FALSE(component<DrawLine>("Crossing").trafficon);
  moveBus({20, 0, 10});
  frames(2);
  EXPECT_EQ(horns(), 2u);
}

TEST_F(SensorTest, StopSensorWithoutTrafficStillCastsAndHonks) {
  load(kStopSensor);
  frames(1, 0.f);
  moveBus({20, 0, 10});
  frames(3);
  EXPECT_TRUE(component<DrawLine>("Crossing").cars.empty());
  EXPECT_EQ(horns(), 1u);
  EXPECT_EQ(component<DrawLine>("Crossing").hit.object.get(), world.findPath("Bus").get());
  EXPECT_FALSE(log.contains("error:"));
}

TEST_F(SensorTest, AStopSensorListedFirstLetsAForwardSensorKeepItsCarHalted) {
  // The stop sensor releases every car each frame (its ray meets the wall),
  // while CarA's own sensor sees the bus: CarA must not creep.
  load(std::string(kStopSensor) + kCars);
  frames(1, 0.f);
  moveBus({0, 0, 40});
  frames(1);
  const glm::vec3 at = object("CarA").position();
  frames(60);
  EXPECT_EQ(object("CarA").position(), at);
  EXPECT_FALSE(driving("CarA"));
  EXPECT_TRUE(driving("CarB"));
}

// CarA's sensor with the range the game's cars have, CarB driving ahead of
// it: what lies within the range halts the car, and a clear way (whatever the
// ray then meets, or nothing) sends it on.
TEST_F(SensorTest, ASensorWithARangeReleasesItsCarOnceTheWayAheadIsClear) {
  load(std::string(kStopSensor) + kCars);
  component<aiscene>("CarA").range = 9.f;
  object("CarB").setPosition({0, 0.05, 6});
  component<TraficAI>("CarB").speed = 3.f;
  frames(1, 0.f);
  object("Crossing").setActive(false);

  // A car ahead halts it; it follows once that car has pulled away.
  frames(1);
  EXPECT_FALSE(driving("CarA"));
  frames(240);
  EXPECT_TRUE(driving("CarA"));

  const float z = object("CarA").position().z;
  moveBus({0, 0, z + 25});  // beyond the range: not in the way
  frames(2);
  EXPECT_TRUE(driving("CarA"));
  moveBus({0, 0, z + 8});
  frames(2);
  EXPECT_FALSE(driving("CarA"));

  // The bus goes and the ray meets nothing at all: the way is clear, so the
  // car drives on (an unbounded sensor would keep it standing for good).
  moveBus({0, 0, -100});
  frames(1);
  EXPECT_TRUE(driving("CarA"));

  // A crossing's halt is the crossing's to lift: a clear way ahead does not.
  object("Crossing").setActive(true);
  moveBus({20, 0, 10});
  frames(30);
  EXPECT_FALSE(driving("CarA"));
  moveBus({0, 0, -100});
  frames(1);
  EXPECT_TRUE(driving("CarA"));
}

}  // namespace
