// The shipped bus (a copy of templates/bus.json: 12 t, 12 m, wheelbase 6 m,
// track 2.1 m) on the test track (tests/fixtures/vehicle/test_track.json, a
// flat ground slab), driven through real physics. The figures are the ones a
// player notices, and the README's:
//   0-30 km/h in 4.5..8 s at full gas, top speed 60..70 km/h
//   full brake from 40 km/h: at rest within 20 m
//   reverse: 8..15 km/h at full gas
//   full lock at walking pace: outer front corner on a circle of <= 12.5 m
//   parked: moves less than 1 cm in 5 s, on the flat and on a 6 degree slope

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <string>

#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace {

using engine::Object;
using vehicle::VehicleController;
using vehicle::VehicleInput;

constexpr float kFrame = 1.f / 60.f;

std::string trackFile() { return std::string(BUSGAME_TEST_DIR) + "/fixtures/vehicle/test_track.json"; }

// The track holds a copy of the shipped bus (templates/bus.json), so these
// figures are the game's own.
engine::World::Settings shippedAssets() {
  engine::World::Settings s;
  s.assetRoot = std::string(BUSGAME_SOURCE_DIR) + "/assets";
  return s;
}

class VehicleControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.addSystem(std::make_unique<engine::PhysicsSystem>());
    world.loadSceneNow(trackFile());
    bus = world.find("Bus").get();
    ASSERT_NE(bus, nullptr);
    car = bus->getComponentPtr<VehicleController>();
    ASSERT_NE(car, nullptr);
  }
  // Holds the input for a frame at a time until `until` says stop, or the time runs out.
  template <class Until>
  float driveUntil(const VehicleInput& in, float maxSeconds, Until until) {
    float t = 0.f;
    while (t < maxSeconds && !until()) {
      car->holdInput(in, 1.f);
      world.step(kFrame);
      t += kFrame;
    }
    car->releaseInput();
    return t;
  }
  float reach(float kmh) {
    return driveUntil({1.f, 0.f, 0.f, false}, 30.f, [&] { return car->speedKmh() >= kmh; });
  }

  engine::log::Capture quiet{true};  // the bus's game behaviours miss the gameplay scene here
  engine::World world{shippedAssets()};
  Object* bus = nullptr;
  VehicleController* car = nullptr;
};

TEST_F(VehicleControllerTest, AcceleratesLikeABusToAGovernedTopSpeed) {
  world.simulate(0.5f);
  float t30 = reach(30.f);
  EXPECT_GT(t30, 4.5f);
  EXPECT_LT(t30, 8.f);
  EXPECT_GT(car->currentGear, 0);  // the box has shifted up on its own
  // The rear wheels have spun with the road.
  Object& wheel = *world.findPath("Bus/Wheels/WheelRL");
  EXPECT_LT(glm::abs(glm::dot(wheel.up(), bus->up())), 0.999f);
  car->holdInput({1.f, 0.f, 0.f, false}, 40.f);
  world.simulate(40.f);
  EXPECT_GT(car->speedKmh(), 60.f);
  EXPECT_LT(car->speedKmh(), 70.f);
  EXPECT_GT(bus->up().y, 0.99f);
}

TEST_F(VehicleControllerTest, StopsFrom40KmhWithin20Metres) {
  world.simulate(0.5f);
  reach(40.f);
  const glm::vec3 from = bus->position();
  float t = driveUntil({0.f, 1.f, 0.f, false}, 10.f, [&] { return std::abs(car->speedKmh()) < 0.1f; });
  EXPECT_LT(t, 10.f);
  EXPECT_LT(glm::length(bus->position() - from), 20.f);
  EXPECT_FLOAT_EQ(car->brakeInput, 1.f);
  // And stays stopped once the pedal is released.
  const glm::vec3 stopped = bus->position();
  world.simulate(3.f);
  EXPECT_LT(glm::length(bus->position() - stopped), 0.01f);
}

TEST_F(VehicleControllerTest, ReverseGearDrivesBackwardsSlowly) {
  world.simulate(0.5f);
  car->startRoutine(car->ChangingGear(-1));
  world.simulate(0.5f);
  ASSERT_EQ(car->currentGear, -1);
  EXPECT_EQ(car->direction(), -1);
  const glm::vec3 from = bus->position();
  car->holdInput({1.f, 0.f, 0.f, false}, 8.f);
  world.simulate(8.f);
  EXPECT_LT(car->speedKmh(), -8.f);
  EXPECT_GT(car->speedKmh(), -15.f);
  EXPECT_LT(glm::dot(bus->position() - from, bus->forward()), -10.f);
}

TEST_F(VehicleControllerTest, FullLockTurnsWithinA25MetreCircle) {
  world.simulate(0.5f);
  Object& outerWheel = *world.findPath("Bus/Wheels/WheelFL");  // turning right
  glm::vec3 lo(1e9f), hi(-1e9f), wheelLo(1e9f), wheelHi(-1e9f);
  float turned = 0.f;
  glm::vec3 lastForward = bus->forward();
  bool steered = false;
  for (int i = 0; i < 60 * 90 && turned < glm::two_pi<float>(); ++i) {
    float gas = car->speedKmh() < 5.f ? 0.5f : 0.f;
    car->holdInput({gas, 0.f, 1.f, false}, 1.f);
    world.step(kFrame);
    if (i < 60 * 3) continue;  // full lock, at pace
    steered = steered || glm::dot(outerWheel.forward(), bus->right()) > 0.4f;
    glm::vec3 corner = bus->transformPoint({-1.275f, 1.f, 5.7f});  // front left of the body
    lo = glm::min(lo, corner);
    hi = glm::max(hi, corner);
    wheelLo = glm::min(wheelLo, outerWheel.position());
    wheelHi = glm::max(wheelHi, outerWheel.position());
    glm::vec3 f = bus->forward();
    turned += std::acos(std::clamp(glm::dot(f, lastForward), -1.f, 1.f));
    lastForward = f;
  }
  ASSERT_GE(turned, glm::two_pi<float>());
  float cornerRadius = std::max(hi.x - lo.x, hi.z - lo.z) / 2.f;
  float wheelRadius = std::max(wheelHi.x - wheelLo.x, wheelHi.z - wheelLo.z) / 2.f;
  EXPECT_LE(cornerRadius, 12.5f);
  EXPECT_GT(cornerRadius, 9.f);
  EXPECT_LT(wheelRadius, cornerRadius);
  EXPECT_TRUE(steered);  // the visible front wheels turn with the steering
  EXPECT_GT(bus->up().y, 0.99f);
}

TEST_F(VehicleControllerTest, SteeringNarrowsWithSpeed) {
  // 40 degrees at rest, 10 at the high-speed steering speed (50 km/h) and above.
  struct Case {
    float speed, angle;
  };
  for (Case c : {Case{0.f, 40.f}, Case{25.f, 32.5f}, Case{-25.f, 32.5f}, Case{50.f, 10.f}, Case{90.f, 10.f}})
    EXPECT_NEAR(car->steerAngleLimit(c.speed), c.angle, 1e-3f) << c.speed;
  car->highSpeedSteerSpeed = 100.f;  // the steering slider
  EXPECT_NEAR(car->steerAngleLimit(50.f), 32.5f, 1e-3f);
  car->highSpeedSteerSpeed = 0.f;  // a slider at zero: always the narrow angle, never a NaN
  EXPECT_NEAR(car->steerAngleLimit(0.f), 10.f, 1e-3f);
  car->highSpeedSteerSpeed = 50.f;

  // Driven: full right at speed gives the narrow angle at the wheels.
  world.simulate(0.5f);
  reach(50.f);
  car->holdInput({1.f, 0.f, 1.f, false}, 2.f);
  world.simulate(1.5f);
  EXPECT_GT(car->speedKmh(), 45.f);
  EXPECT_NEAR(car->steerAngle(), car->steerAngleLimit(car->speedKmh()), 0.05f);
  EXPECT_LT(car->steerAngle(), 12.f);
  EXPECT_GT(bus->up().y, 0.98f);
}

TEST_F(VehicleControllerTest, NotControllableIgnoresInputsAndCoasts) {
  world.simulate(0.5f);
  car->controllable = false;
  const glm::vec3 parked = bus->position();
  car->holdInput({1.f, 0.f, 1.f, false}, 3.f);
  world.simulate(3.f);
  EXPECT_LT(glm::length(bus->position() - parked), 0.01f);
  EXPECT_FLOAT_EQ(car->steerAngle(), 0.f);
  EXPECT_FLOAT_EQ(car->gasInput, 0.f);

  car->controllable = true;
  reach(30.f);
  car->controllable = false;
  car->holdInput({0.f, 1.f, -1.f, false}, 2.f);  // brake and steer: both ignored
  world.simulate(2.f);
  EXPECT_GT(car->speedKmh(), 26.f);
  EXPECT_FLOAT_EQ(car->brakeInput, 0.f);
  EXPECT_FLOAT_EQ(car->steerAngle(), 0.f);
}

TEST_F(VehicleControllerTest, WithoutSemiAutomaticThePedalsChooseTheDirection) {
  car->semiAutomatic = false;
  world.simulate(0.5f);
  // Brake held at a standstill selects reverse; then the brake pedal drives back.
  car->holdInput({0.f, 1.f, 0.f, false}, 4.f);
  world.simulate(4.f);
  EXPECT_EQ(car->currentGear, -1);
  EXPECT_LT(car->speedKmh(), -5.f);
  // Gas stops it, and at a standstill selects first gear again.
  driveUntil({1.f, 0.f, 0.f, false}, 10.f, [&] { return car->currentGear == 0 && car->speedKmh() > 5.f; });
  EXPECT_EQ(car->currentGear, 0);
  EXPECT_GT(car->speedKmh(), 5.f);
}

TEST_F(VehicleControllerTest, HooksForGameCode) {
  // The enabled controllers are listed for the on-screen input: in while
  // enabled, out when disabled or destroyed.
  auto listed = [&] {
    const auto& all = VehicleController::enabledControllers(car->world());
    return std::count(all.begin(), all.end(), car);
  };
  EXPECT_EQ(listed(), 1);
  car->setEnabled(false);
  EXPECT_EQ(listed(), 0);
  car->setEnabled(true);
  EXPECT_EQ(listed(), 1);

  // A brake applied from outside, wheel by wheel, every frame: the coasting bus stops.
  reach(20.f);
  float t = 0.f;
  for (; t < 10.f && car->speedKmh() > 0.1f; t += kFrame) {
    for (std::size_t w = 0; w < car->wheelCount(); ++w)
      car->applyWheelBrake(w, car->isFrontWheel(w) ? float(car->brakeTorque) : car->brakeTorque * 0.5f);
    world.step(kFrame);
  }
  EXPECT_LT(t, 4.f);
}

class VehicleAtRest : public VehicleControllerTest, public ::testing::WithParamInterface<float> {};

TEST_P(VehicleAtRest, DoesNotCreepOrJitter) {
  // Nose up the slope, put down on it before the first step.
  const glm::quat tilt = engine::eulerDegrees({-GetParam(), 0.f, 0.f});
  world.findPath("Ground")->setPositionAndRotation(tilt * glm::vec3(0.f, -0.5f, 0.f), tilt);
  car->teleport(glm::vec3(0.f), tilt);
  const glm::vec3 start = bus->position();
  float worst = 0.f;
  for (int i = 0; i < 5 * 60; ++i) {
    world.step(kFrame);
    worst = std::max(worst, glm::length(bus->position() - start));
  }
  EXPECT_LT(worst, 0.01f);
  EXPECT_NEAR(car->speedKmh(), 0.f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(FlatAndSlope, VehicleAtRest, ::testing::Values(0.f, 6.f),
                         [](const ::testing::TestParamInfo<float>& info) {
                           return info.param == 0.f
                                      ? std::string("Flat")
                                      : "Slope" + std::to_string(static_cast<int>(info.param)) + "Degrees";
                         });

TEST_F(VehicleControllerTest, TeleportPutsTheBusDownAtRestEvenWhileFrozen) {
  world.simulate(0.5f);
  reach(30.f);
  auto* body = bus->getComponentPtr<engine::Rigidbody>();
  body->setKinematic(true);  // the game freezes the bus after a crash
  world.simulate(0.5f);
  const glm::quat facingX = engine::eulerDegrees({0.f, 90.f, 0.f});
  car->teleport({40.f, 0.f, -20.f}, facingX);
  body->setKinematic(false);
  world.simulate(2.f);
  EXPECT_LT(glm::length(bus->position() - glm::vec3(40.f, 0.f, -20.f)), 0.02f);
  EXPECT_GT(bus->forward().x, 0.999f);
  EXPECT_NEAR(car->speedKmh(), 0.f, 0.05f);

  // And it drives off from there, along its new heading.
  reach(10.f);
  EXPECT_GT(bus->position().x, 41.f);
}

TEST(VehicleControllerSetup, BadSettingsSwitchTheVehicleOff) {
  struct Case {
    const char* label;
    std::string wheels;
    std::string extra;
    const char* expected;
  };
  const std::string good = R"([{"object": "Bus/W", "powered": true}])";
  const Case cases[] = {
      {"no powered wheel", R"([{"object": "Bus/W"}])", "", "no wheel is powered"},
      {"wheel outside the vehicle", R"([{"object": "Other", "powered": true}])", "",
       "is not a child of the vehicle"},
      {"engine speeds out of order", good, R"(, "idleRpm": 3000)", "idleRpm < peakTorqueRpm < maxRpm"},
      {"no forward gears", good, R"(, "gearRatios": [])", "gearRatios is empty"},
      {"too soft a spring", good, R"(, "suspensionFrequency": 0.3)", "too soft"},
  };
  for (const Case& c : cases) {
    engine::World world;
    world.addSystem(std::make_unique<engine::PhysicsSystem>());
    engine::log::Capture log;
    world.loadSceneFromText(R"({"objects": [{"name": "Other"}, {"name": "Bus", "components": [
        {"type": "Rigidbody", "mass": 1000}, {"type": "BoxCollider"},
        {"type": "VehicleController", "wheels": )" +
                                c.wheels + c.extra + R"(}],
        "children": [{"name": "W", "position": [0, -0.5, 0]}]}]})",
                            "bad_bus.json");
    auto* car = world.find("Bus")->getComponentPtr<VehicleController>();
    EXPECT_FALSE(car->enabled()) << c.label;
    EXPECT_TRUE(log.contains("VehicleController on 'Bus': ")) << c.label;
    EXPECT_TRUE(log.contains(c.expected)) << c.label;
    world.simulate(0.5f);  // and nothing else goes wrong
    EXPECT_FALSE(car->ready()) << c.label;
  }
}

TEST(VehicleControllerSetup, BadWheelDataIsALoadError) {
  struct Case {
    const char* wheels;
    const char* expected;
  };
  const Case cases[] = {
      {R"([])", "$.objects[0].components[0].wheels: a vehicle needs at least one wheel"},
      {R"({})", "$.objects[0].components[0].wheels: expected an array of wheels"},
      {R"([{"powered": true}])", "$.objects[0].components[0].wheels[0]: a wheel needs an \"object\""},
      {R"([{"object": "Bus/W", "radius": 0}])",
       "$.objects[0].components[0].wheels[0].radius: a wheel radius must be above 0"},
      {R"([{"object": "Bus/W", "size": 1}])",
       "$.objects[0].components[0].wheels[0].size: unknown key 'size'"},
      {R"([{"object": "Bus/Nope"}])",
       "$.objects[0].components[0].wheels[0].object: no object at path 'Bus/Nope'"},
  };
  for (const Case& c : cases) {
    engine::World world;
    try {
      world.loadSceneFromText(
          R"({"objects": [{"name": "Bus", "components": [{"type": "VehicleController", "wheels": )" +
              std::string(c.wheels) + R"(}], "children": [{"name": "W"}]}]})",
          "bus.json");
      ADD_FAILURE() << "no load error for " << c.wheels;
    } catch (const engine::DataError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("bus.json: ") + c.expected), std::string::npos)
          << e.what();
    }
  }
  // Out-of-range tuning values are load errors too.
  engine::World world;
  EXPECT_THROW(
      world.loadSceneFromText(R"({"objects": [{"name": "Bus", "components": [{"type": "VehicleController",
      "wheels": [{"object": "Bus/W", "powered": true}], "rollInfluence": 1.5}], "children": [{"name": "W"}]}]})",
                              "bus.json"),
      engine::DataError);
}

TEST(VehicleControllerSetup, WithoutARigidbodyItSaysSoAndDrivesNothing) {
  engine::World world;
  world.addSystem(std::make_unique<engine::PhysicsSystem>());
  engine::log::Capture log;
  world.loadSceneFromText(R"({"objects": [{"name": "Bus", "components": [{"type": "VehicleController",
      "wheels": [{"object": "Bus/W", "powered": true}]}], "children": [{"name": "W"}]}]})",
                          "bus.json");
  auto* car = world.find("Bus")->getComponentPtr<VehicleController>();
  car->holdInput({1.f, 0.f, 0.f, false}, 1.f);
  world.simulate(1.f);
  EXPECT_EQ(log.count("VehicleController on 'Bus': needs a Rigidbody on the same object"), 1u);
  EXPECT_FALSE(car->ready());
  EXPECT_FLOAT_EQ(car->speedKmh(), 0.f);
}

}  // namespace
