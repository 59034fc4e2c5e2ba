// A key, a controller trigger or stick, and a finger on the on-screen pedal
// all act in the physics of the frame they happen in: the shipped bus on the
// test track, one frame of exactly one fixed step, and the controller's own
// reading of what that step used.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/OnScreenInput.h"
#include "platform/vehicle/SteeringSettings.h"
#include "platform/vehicle/VehicleController.h"

namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
  {"template": "templates/bus.json", "name": "Bus", "tag": "Player"},
  {"name": "Canvas", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
   "children": [
    {"name": "Gas", "components": [
      {"type": "RectTransform", "anchoredPosition": [600, -300], "sizeDelta": [200, 200]},
      {"type": "Image"}, {"type": "Button"}]}]},
  {"name": "Input", "components": [{"type": "OnScreenInput", "keyboard": true}]}]})";

struct Case {
  const char* device;
  std::function<void(engine::World&, glm::vec2 gasButton)> press;
  bool steers;  // else it is the gas
};

class SameFrameInputTest : public ::testing::TestWithParam<Case> {};

TEST_P(SameFrameInputTest, ActsInTheFixedStepsOfItsOwnFrame) {
  engine::log::Capture log{true};  // the bus's parking trigger finds no gameplay scene here
  vehicle::SteeringSettings::shared() = vehicle::SteeringSettings{};
  engine::World::Settings settings;
  settings.assetRoot = std::string(BUSGAME_SOURCE_DIR) + "/assets";
  engine::World world(settings);
  world.addSystem(std::make_unique<engine::PhysicsSystem>());
  world.addSystem(std::make_unique<engine::UiSystem>()).setScreenSize(1920, 1080);
  world.loadSceneFromText(kScene, "same_frame.json");
  auto& input = *world.find("Input")->getComponentPtr<vehicle::OnScreenInput>();
  input.setControls({world.findPath("Canvas/Gas"), {}, {}, {}, {}});
  auto* bus = world.find("Bus")->getComponentPtr<vehicle::VehicleController>();
  const float fixed = world.time().fixedDeltaTime;
  world.simulate(0.5f, fixed);  // built and settled, nothing pressed
  ASSERT_TRUE(bus->ready());
  ASSERT_EQ(bus->gasInput, 0.f);
  ASSERT_EQ(bus->steerInput, 0.f);

  const glm::vec2 gas =
      world.findPath("Canvas/Gas")->getComponentPtr<engine::RectTransform>()->screenCenter();
  GetParam().press(world, gas);
  world.step(fixed);  // one frame, one fixed step
  if (GetParam().steers) {
    EXPECT_LT(bus->steerInput, 0.f) << GetParam().device << ": the steering moved in this frame's step";
  } else {
    EXPECT_EQ(bus->gasInput, 1.f) << GetParam().device << ": the gas reached this frame's step";
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryDevice, SameFrameInputTest,
    ::testing::Values(
        Case{"keyboard gas", [](engine::World& w, glm::vec2) { w.input().setKey("w", true); }, false},
        Case{"keyboard steering", [](engine::World& w, glm::vec2) { w.input().setKey("a", true); }, true},
        Case{"controller trigger",
             [](engine::World& w, glm::vec2) { w.input().setAxis("pad righttrigger", 1.f); }, false},
        Case{"controller stick", [](engine::World& w, glm::vec2) { w.input().setAxis("pad leftx", -1.f); },
             true},
        Case{"touch pedal", [](engine::World& w, glm::vec2 gas) { w.input().pointerDown(1, gas); }, false}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name = info.param.device;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

}  // namespace
