// The on-screen steering wheel: turning it with a finger, its stops, the
// turn back to the centre, fingers on other controls, its picture and what
// the on-screen input sends.

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <memory>
#include <string>

#include "platform/engine/Fields.h"
#include "platform/engine/Object.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/SpriteBatch.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/OnScreenInput.h"
#include "platform/vehicle/SteeringSettings.h"
#include "platform/vehicle/SteeringWheel.h"
#include "platform/vehicle/VehicleController.h"

namespace {

using vehicle::SteeringWheel;

constexpr float kDt = 1.f / 60.f;
// The wheel fills the bottom left 400x400 of a 1920x1080 screen.
constexpr glm::vec2 kCentre{200.f, 880.f};
constexpr float kRim = 150.f;
const glm::vec2 kGas{1820.f, 980.f};

// The input component first, so it steps before the wheel does.
std::string scene(const std::string& wheelFields) {
  return R"({"objects": [
    {"name": "Input", "components": [{"type": "OnScreenInput", "keyboard": false}]},
    {"name": "Canvas", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
        "sizeDelta": [0, 0]}], "children": [
      {"name": "Steering Wheel", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [400, 400]},
        {"type": "Image"}, {"type": "SteeringWheel")" +
         wheelFields + R"(}]},
      {"name": "Gas", "components": [
        {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "sizeDelta": [200, 200]},
        {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Bus", "components": [{"type": "VehicleController", "wheels": [{"object": "Bus/W", "powered": true}]}],
     "children": [{"name": "W"}]}]})";
}

class SteeringWheelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Prefs::openInMemory();
    vehicle::SteeringSettings::shared() = vehicle::SteeringSettings{};
    vehicle::SteeringSettings::shared().wheel = true;
    ui = &world.addSystem(std::make_unique<engine::UiSystem>());
    ui->setScreenSize(1920, 1080);
  }
  void TearDown() override {
    engine::Prefs::openInMemory();
    vehicle::SteeringSettings::shared() = vehicle::SteeringSettings{};
  }
  void load(const std::string& wheelFields = "") {
    world.loadSceneFromText(scene(wheelFields), "wheel.json");
    world.find("Input")->getComponentPtr<vehicle::OnScreenInput>()->setControls(
        {world.findPath("Canvas/Gas"), {}, {}, {}, world.findPath("Canvas/Steering Wheel")});
    wheel = world.findPath("Canvas/Steering Wheel")->getComponentPtr<SteeringWheel>();
    ASSERT_NE(wheel, nullptr);
    frame();
  }
  void frame() { world.step(kDt); }
  // A point on the rim, by the angle clockwise from three o'clock.
  static glm::vec2 rim(float degrees) {
    float a = glm::radians(degrees);
    return kCentre + kRim * glm::vec2(std::cos(a), std::sin(a));
  }
  void grab(int finger, float at = 0.f) {
    fingerAngle = at;
    world.input().pointerDown(finger, rim(at));
    frame();
  }
  // Moves the finger round the rim in steps of 20 degrees at most.
  void turn(int finger, float degrees) {
    int steps = std::max(1, static_cast<int>(std::ceil(std::abs(degrees) / 20.f)));
    for (int i = 0; i < steps; ++i) {
      fingerAngle += degrees / static_cast<float>(steps);
      world.input().pointerMove(finger, rim(fingerAngle));
      frame();
    }
  }
  void release(int finger) {
    world.input().pointerUp(finger, rim(fingerAngle));
    frame();
  }

  engine::World world;
  engine::UiSystem* ui = nullptr;
  SteeringWheel* wheel = nullptr;
  float fingerAngle = 0.f;
};

struct TurnCase {
  const char* fields;
  float degrees;  // clockwise
  float expected;
};

class SteeringWheelTurn : public SteeringWheelTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(SteeringWheelTurn, FollowsTheFingerRoundTheCentreUpToItsStops) {
  load(GetParam().fields);
  grab(1, 30.f);
  EXPECT_TRUE(wheel->held());
  EXPECT_FLOAT_EQ(wheel->pressed(), 0.f);  // taking hold turns nothing
  turn(1, GetParam().degrees);
  EXPECT_NEAR(wheel->pressed(), GetParam().expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Turns, SteeringWheelTurn,
                         ::testing::Values(TurnCase{"", 90.f, 90.f / 450.f},
                                           TurnCase{"", -90.f, -90.f / 450.f},
                                           TurnCase{"", 400.f, 400.f / 450.f},  // past the half turn
                                           TurnCase{"", 720.f, 1.f}, TurnCase{"", -720.f, -1.f},
                                           TurnCase{R"(, "maxAngle": 90)", 135.f, 1.f}),
                         [](const ::testing::TestParamInfo<TurnCase>& info) {
                           const TurnCase& c = info.param;
                           std::string name = (c.degrees < 0.f ? "Anticlockwise" : "Clockwise") +
                                              std::to_string(static_cast<int>(std::abs(c.degrees)));
                           return std::string(c.fields).empty() ? name : name + "WithItsOwnStops";
                         });

TEST_F(SteeringWheelTest, AtTheStopTurningBackMovesItAtOnce) {
  load();
  grab(1);
  turn(1, 720.f);
  turn(1, -90.f);
  EXPECT_NEAR(wheel->angle(), 360.f, 1e-2f);
}

TEST_F(SteeringWheelTest, ASwipeStraightThroughTheCentreTurnsNothing) {
  load();
  world.input().pointerDown(1, kCentre + glm::vec2(150.f, 0.f));
  frame();
  for (float x = 130.f; x >= -150.f; x -= 20.f) {
    world.input().pointerMove(1, kCentre + glm::vec2(x, 0.f));
    frame();
  }
  EXPECT_NEAR(wheel->angle(), 0.f, 1e-3f);
}

TEST_F(SteeringWheelTest, LetGoItTurnsBackToTheCentreAtReturnSpeed) {
  load();
  grab(1);
  turn(1, 90.f);
  release(1);
  EXPECT_FALSE(wheel->held());
  EXPECT_NEAR(wheel->angle(), 90.f - 720.f * kDt, 1e-2f);
  world.simulate(0.1f, kDt);
  EXPECT_NEAR(wheel->angle(), 90.f - 720.f * 7.f * kDt, 1e-2f);
  world.simulate(0.1f, kDt);
  EXPECT_EQ(wheel->angle(), 0.f);  // and does not swing past it
}

TEST_F(SteeringWheelTest, OtherFingersDoNotMoveIt) {
  load();
  grab(1);
  turn(1, 90.f);
  // A finger on the gas, then sliding over the wheel.
  world.input().pointerDown(2, kGas);
  frame();
  EXPECT_TRUE(world.findPath("Canvas/Gas")->getComponentPtr<engine::Button>()->isHeld());
  for (float a : {180.f, 240.f, 300.f}) {
    world.input().pointerMove(2, rim(a));
    frame();
  }
  // A third finger going down on the wheel while the first holds it.
  world.input().pointerDown(3, rim(200.f));
  frame();
  world.input().pointerMove(3, rim(280.f));
  frame();
  EXPECT_NEAR(wheel->angle(), 90.f, 1e-2f);
  // The first lets go: the others, still down over it, do not take it up.
  release(1);
  world.input().pointerMove(2, rim(0.f));
  world.input().pointerMove(3, rim(0.f));
  world.simulate(0.5f, kDt);
  EXPECT_FALSE(wheel->held());
  EXPECT_EQ(wheel->angle(), 0.f);
}

TEST_F(SteeringWheelTest, ThePictureTurnsAboutTheWheelsCentre) {
  load();
  // Unturned, the first corner drawn is the picture's top left.
  ASSERT_FALSE(ui->lastBatch().vertices().empty());
  EXPECT_NEAR(ui->lastBatch().vertices()[0].position.x, 0.f, 1e-3f);
  EXPECT_NEAR(ui->lastBatch().vertices()[0].position.y, 680.f, 1e-3f);
  grab(1);
  turn(1, 90.f);
  // A quarter turn clockwise takes it to the top right.
  glm::vec2 corner = ui->lastBatch().vertices()[0].position;
  EXPECT_NEAR(corner.x, 400.f, 1e-2f);
  EXPECT_NEAR(corner.y, 680.f, 1e-2f);
}

TEST_F(SteeringWheelTest, TheOnScreenInputSteersWithItWhileTheGasIsHeld) {
  load();
  world.input().pointerDown(2, kGas);
  grab(1);
  turn(1, 90.f);
  vehicle::VehicleInput in = world.findPath("Bus")->getComponentPtr<vehicle::VehicleController>()->input();
  EXPECT_FLOAT_EQ(in.gas, 1.f);
  // This frame's wheel, though the input component steps first.
  EXPECT_NEAR(in.steer, 90.f / 450.f, 1e-4f);
}

TEST(SteeringWheelData, RefusesAStopOrReturnSpeedOutOfRange) {
  for (const char* fields : {R"("maxAngle": 0)", R"("returnSpeed": -1)"}) {
    engine::World world;
    EXPECT_THROW(
        world.loadSceneFromText(R"({"objects": [{"name": "W", "components": [{"type": "SteeringWheel", )" +
                                    std::string(fields) + "}]}]}",
                                "bad.json"),
        engine::DataError)
        << fields;
  }
}

}  // namespace
