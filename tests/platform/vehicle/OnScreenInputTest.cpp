// The on-screen driving controls: binding the layout the game hands in, the steering
// scheme rules, the steering formula and which controllers get the input.

#include <gtest/gtest.h>

#include <string>

#include "TestComponents.h"
#include "platform/engine/Object.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/vehicle/ControlSource.h"
#include "platform/vehicle/OnScreenInput.h"
#include "platform/vehicle/SteeringSettings.h"
#include "platform/vehicle/VehicleController.h"

namespace {

using engine::Object;
using vehicle::OnScreenInput;
using vehicle::SteeringSettings;
using vehicle::VehicleController;

// A control whose value the test sets.
class TestControl : public vehicle::ControlSource {
 public:
  float value = 0.f;
  float pressed() const override { return value; }
};
void describeTestControl(engine::TypeBuilder<TestControl>& t) { t.field("value", &TestControl::value); }
TEST_COMPONENT(TestControl, "VehicleTestControl", describeTestControl)

std::string control(const std::string& name, float x) {
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) +
         R"(, 0, 0], "components": [{"type": "VehicleTestControl"}]})";
}

std::string vehicleObject(const std::string& name, const std::string& flags) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "VehicleController", )" + flags +
         R"("wheels": [{"object": ")" + name + R"(/W", "powered": true}]}], "children": [{"name": "W"}]})";
}

// Both control sets (the canvas comes first, so it is active when the input
// component wakes), three controllers and the input component.
std::string scene(bool keyboard = false) {
  std::string controls;
  const char* names[] = {"Gas",    "Brake",    "Left",    "Right",    "Steering Wheel",
                         "GasUI2", "BrakeUI2", "LeftUI2", "RightUI2", "Steering Wheel UI2"};
  for (int i = 0; i < 10; ++i) controls += (i ? ", " : "") + control(names[i], static_cast<float>(10 * i));
  return R"({"objects": [{"name": "Canvas", "children": [)" + controls + "]}, " + vehicleObject("Bus", "") +
         ", " + vehicleObject("AiBus", R"("aiDriven": true, )") + ", " +
         vehicleObject("Parked", R"("controllable": false, )") +
         R"(, {"name": "Input", "components": [{"type": "OnScreenInput", "keyboard": )" +
         (keyboard ? "true" : "false") + "}]}]}";
}

class OnScreenInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Prefs::openInMemory();
    SteeringSettings::shared() = SteeringSettings{};
  }
  void TearDown() override {
    engine::Prefs::openInMemory();
    SteeringSettings::shared() = SteeringSettings{};
  }
  // The game hands in layout 0 (the plain names) or 1 (the "UI2" set);
  // any other layout binds nothing.
  void load(int layout, bool keyboard = false) {
    world.loadSceneFromText(scene(keyboard), "controls.json");
    input = world.find("Input")->getComponentPtr<OnScreenInput>();
    ASSERT_NE(input, nullptr);
    if (layout == 0 || layout == 1) input->setControls(controls(layout == 0 ? "" : "UI2"));
  }
  OnScreenInput::Controls controls(const std::string& s) {
    auto at = [&](const std::string& name) { return world.findPath("Canvas/" + name); };
    return {at("Gas" + s), at("Brake" + s), at("Left" + s), at("Right" + s),
            at(s.empty() ? "Steering Wheel" : "Steering Wheel " + s)};
  }
  void press(const std::string& name, float value) {
    world.findPath("Canvas/" + name)->getComponentPtr<TestControl>()->value = value;
  }
  Object& canvas(const std::string& name) { return *world.findPath("Canvas/" + name); }
  VehicleController& controller(const std::string& name) {
    return *world.findPath(name)->getComponentPtr<VehicleController>();
  }

  engine::World world;
  OnScreenInput* input = nullptr;
};

struct LayoutCase {
  int layout;
  const char* suffix;  // of the bound names; null when nothing binds
};

class OnScreenInputLayout : public OnScreenInputTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(OnScreenInputLayout, BindsTheFiveControlsItIsHanded) {
  load(GetParam().layout);
  if (GetParam().suffix == nullptr) {
    EXPECT_FALSE(input->gas || input->brake || input->left || input->right || input->steeringWheel);
    // Nothing bound: neither set is touched by the scheme rules.
    world.step(1.f / 60.f);
    for (const char* n : {"Left", "Right", "LeftUI2", "RightUI2"}) EXPECT_TRUE(canvas(n).activeSelf()) << n;
    return;
  }
  std::string s = GetParam().suffix;
  std::string wheelName = s.empty() ? "Steering Wheel" : "Steering Wheel " + s;
  EXPECT_EQ(input->gas.get(), &canvas("Gas" + s));
  EXPECT_EQ(input->brake.get(), &canvas("Brake" + s));
  EXPECT_EQ(input->left.get(), &canvas("Left" + s));
  EXPECT_EQ(input->right.get(), &canvas("Right" + s));
  EXPECT_EQ(input->steeringWheel.get(), &canvas(wheelName));
}

INSTANTIATE_TEST_SUITE_P(Layouts, OnScreenInputLayout,
                         ::testing::Values(LayoutCase{0, ""}, LayoutCase{1, "UI2"}, LayoutCase{2, nullptr}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                           return info.param.suffix == nullptr ? std::string("None")
                                                               : "Layout" + std::to_string(info.param.layout);
                         });

TEST_F(OnScreenInputTest, ANewLayoutReplacesTheOldOneAndItsBrakeHome) {
  load(0);
  input->setControls(controls("UI2"));
  EXPECT_EQ(input->gas.get(), &canvas("GasUI2"));
  // The brake's home is the new brake's place; the old set is left alone.
  const glm::vec3 home = canvas("BrakeUI2").localPosition();
  SteeringSettings::shared().wheel = false;
  SteeringSettings::shared().tilt = true;
  world.step(1.f / 60.f);
  SteeringSettings::shared().tilt = false;
  world.step(1.f / 60.f);
  EXPECT_EQ(canvas("BrakeUI2").localPosition(), home);
  EXPECT_TRUE(canvas("Left").activeSelf());
  input->setControls({});
  EXPECT_FALSE(input->gas || input->brake || input->left || input->right || input->steeringWheel);
}

TEST(OnScreenInputSteering, RightMinusLeftPlusWheelPlusTiltClamped) {
  struct Case {
    float left, right, wheel, tilt, expected;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0},    {1, 0, 0, 0, -1},         {0, 1, 0, 0, 1},
      {1, 1, 0, 0, 0},    {0, 0, 0.4f, 0, 0.4f},    {0, 0, 0, -0.3f, -0.3f},
      {0, 1, 0.5f, 0, 1}, {1, 0, -0.5f, -0.5f, -1}, {0, 0, 0.5f, 0.25f, 0.75f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(OnScreenInput::steering(c.left, c.right, c.wheel, c.tilt), c.expected)
        << c.left << " " << c.right << " " << c.wheel << " " << c.tilt;
}

TEST_F(OnScreenInputTest, FeedsOnlyControllableControllersNotDrivenByAi) {
  load(0);
  SteeringSettings::shared().wheel = false;  // left/right buttons
  press("Gas", 1.f);
  press("Right", 1.f);
  world.step(1.f / 60.f);
  vehicle::VehicleInput in = controller("Bus").input();
  EXPECT_FLOAT_EQ(in.gas, 1.f);
  EXPECT_FLOAT_EQ(in.steer, 1.f);
  EXPECT_FLOAT_EQ(controller("AiBus").input().gas, 0.f);
  EXPECT_FLOAT_EQ(controller("Parked").input().gas, 0.f);
  // Released, the input lapses: nothing stays held.
  press("Gas", 0.f);
  press("Right", 0.f);
  press("Brake", 1.f);
  world.step(1.f / 60.f);
  in = controller("Bus").input();
  EXPECT_FLOAT_EQ(in.gas, 0.f);
  EXPECT_FLOAT_EQ(in.brake, 1.f);
  EXPECT_FLOAT_EQ(in.steer, 0.f);
}

TEST_F(OnScreenInputTest, SchemeRulesShowHideAndMoveTheBrake) {
  load(0);
  const glm::vec3 brakeHome = canvas("Brake").localPosition();
  const glm::vec3 leftPlace = canvas("Left").localPosition();
  SteeringSettings& s = SteeringSettings::shared();

  // Wheel wins over tilt.
  s.wheel = true;
  s.tilt = true;
  world.step(1.f / 60.f);
  EXPECT_FALSE(s.tilt);
  EXPECT_TRUE(canvas("Steering Wheel").activeSelf());
  EXPECT_FALSE(canvas("Left").activeSelf());
  EXPECT_FALSE(canvas("Right").activeSelf());
  EXPECT_EQ(canvas("Brake").localPosition(), brakeHome);

  // Tilt: the brake takes the left button's place; wheel and buttons hidden.
  s.wheel = false;
  s.tilt = true;
  world.step(1.f / 60.f);
  EXPECT_FALSE(canvas("Steering Wheel").activeSelf());
  EXPECT_FALSE(canvas("Left").activeSelf());
  EXPECT_FALSE(canvas("Right").activeSelf());
  EXPECT_EQ(canvas("Brake").localPosition(), leftPlace);

  // Back to the wheel: it was hidden, so the brake goes home.
  s.wheel = true;
  world.step(1.f / 60.f);
  EXPECT_FALSE(s.tilt);
  EXPECT_EQ(canvas("Brake").localPosition(), brakeHome);

  // Buttons (both off), coming from tilt: left and right shown, brake home.
  s.wheel = false;
  s.tilt = true;
  world.step(1.f / 60.f);
  s.tilt = false;
  world.step(1.f / 60.f);
  EXPECT_FALSE(canvas("Steering Wheel").activeSelf());
  EXPECT_TRUE(canvas("Left").activeSelf());
  EXPECT_TRUE(canvas("Right").activeSelf());
  EXPECT_EQ(canvas("Brake").localPosition(), brakeHome);
  // The other layout's set is never touched.
  EXPECT_TRUE(canvas("Steering Wheel UI2").activeSelf());
}

TEST_F(OnScreenInputTest, WheelAndTiltAddToTheButtons) {
  load(1);
  SteeringSettings::shared().wheel = true;
  press("Steering Wheel UI2", -0.25f);
  world.step(1.f / 60.f);
  EXPECT_FLOAT_EQ(controller("Bus").input().steer, -0.25f);

  // Tilt reads the "tilt" axis, only while the tilt scheme is on.
  world.input().setAxis("tilt", 0.5f);
  world.step(1.f / 60.f);
  EXPECT_FLOAT_EQ(controller("Bus").input().steer, -0.25f);
  SteeringSettings::shared().wheel = false;
  SteeringSettings::shared().tilt = true;
  world.step(1.f / 60.f);  // the wheel is hidden now and reads nothing
  world.step(1.f / 60.f);
  EXPECT_FLOAT_EQ(controller("Bus").input().steer, 0.5f);
}

TEST_F(OnScreenInputTest, KeyboardAndControllerJoinTouchEachActionTheMostAnyInputGives) {
  load(0, /*keyboard=*/true);
  SteeringSettings::shared().wheel = false;
  world.input().setKey("w", true);
  world.input().setKey("a", true);
  world.step(1.f / 60.f);
  vehicle::VehicleInput in = controller("Bus").input();
  EXPECT_FLOAT_EQ(in.gas, 1.f);
  EXPECT_FLOAT_EQ(in.steer, -1.f);
  // Touch right against half the stick's left: right wins by half.
  press("Right", 1.f);
  world.input().setKey("a", false);
  world.input().setAxis("pad leftx", -0.5f);
  world.input().setKey("w", false);
  world.input().setKey("space", true);
  world.step(1.f / 60.f);
  in = controller("Bus").input();
  EXPECT_FLOAT_EQ(in.gas, 0.f);
  EXPECT_FLOAT_EQ(in.brake, 1.f);
  EXPECT_FLOAT_EQ(in.steer, 0.5f);
  EXPECT_FLOAT_EQ(world.actions().value(engine::Action::SteerRight), 1.f)
      << "the touch control is an action too";
}

TEST_F(OnScreenInputTest, ReleaseHeldIgnoresEachHeldControlUntilItIsPressedAgain) {
  load(0, /*keyboard=*/true);
  SteeringSettings::shared().wheel = true;
  world.input().setKey("w", true);
  world.input().setKey("d", true);
  press("Steering Wheel", 0.5f);
  world.step(1.f / 60.f);
  EXPECT_FLOAT_EQ(controller("Bus").input().gas, 1.f);

  input->releaseHeld();
  world.step(1.f / 60.f);
  vehicle::VehicleInput in = controller("Bus").input();
  EXPECT_FLOAT_EQ(in.gas, 0.f) << "a key still held from before counts as released";
  EXPECT_FLOAT_EQ(in.steer, 0.f);
  // A control pressed after the release drives at once, while the held ones stay let go.
  world.input().setKey("space", true);
  world.step(1.f / 60.f);
  in = controller("Bus").input();
  EXPECT_FLOAT_EQ(in.brake, 1.f);
  EXPECT_FLOAT_EQ(in.gas, 0.f);

  // Let go and pressed again: each one drives again.
  world.input().setKey("w", false);
  press("Steering Wheel", 0.f);
  world.step(1.f / 60.f);
  world.input().setKey("w", true);
  press("Steering Wheel", -0.25f);
  world.step(1.f / 60.f);
  in = controller("Bus").input();
  EXPECT_FLOAT_EQ(in.gas, 1.f);
  EXPECT_FLOAT_EQ(in.steer, -0.25f) << "D, held since before the release, still reads as let go";
}

}  // namespace
