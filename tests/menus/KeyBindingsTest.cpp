// Rebinding in the settings: the KEYS panel listens for the next key or
// controller input, binds and stores it; Back stops listening; DEFAULTS puts
// the table back; a stored binding that names no key falls back with one line.
// The tutorial names the controls of the device in hand.

#include "content/GameControls.h"
#include "menus/DeviceHint.h"
#include "menus/KeyBindings.h"
#include "menus/MenuTestKit.h"
#include "platform/engine/InputMap.h"
#include "platform/input/InputCodes.h"

namespace menustest {
namespace {

using engine::Action;
using engine::Device;

class KeyBindingsTest : public MenuTest {
 protected:
  void openKeys() {
    load("MainMenu");
    click("Canvas/PolicyPanel/Card/Accept");
    click("Canvas/Side/Settings");
    click("Canvas/SettingsPanel/Card/Keys");
    frames(1);
  }
  std::string cell(const std::string& name) { return textOf("Canvas/KeysPanel/Card/" + name + "/Label"); }
  void axis(const std::string& name, float value) {
    world->input().setAxis(name, value);
    frames(1);
    world->input().setAxis(name, 0.f);
    frames(1);
  }
};

TEST_F(KeyBindingsTest, AClickedCellBindsTheNextPressAndTheStoreKeepsIt) {
  openKeys();
  ASSERT_TRUE(active("Canvas/KeysPanel"));
  EXPECT_EQ(textOf("Canvas/KeysPanel/Card/Caption0"), "GAS");
  EXPECT_EQ(cell("Key0"), "W, Up");
  EXPECT_EQ(cell("Pad0"), "RT");

  click("Canvas/KeysPanel/Card/Key0");
  EXPECT_EQ(cell("Key0"), "PRESS A KEY");
  key("pad a");  // the other device: still listening for a key
  EXPECT_EQ(cell("Key0"), "PRESS A KEY");
  key("i");
  EXPECT_EQ(cell("Key0"), "I");
  EXPECT_EQ(engine::Prefs::getInt("KeyGas"), engine::input_codes::code(*engine::InputSource::parse("i")));
  EXPECT_EQ(world->actions().bindingsOf(Action::Gas, Device::Keyboard).size(), 1u);

  click("Canvas/KeysPanel/Card/Pad4");  // GEAR on the controller
  axis("pad righty", 0.9f);
  EXPECT_EQ(cell("Pad4"), "Right stick down");

  // Back while listening stops listening and leaves the panel open.
  click("Canvas/KeysPanel/Card/Key1");
  key("escape");
  EXPECT_EQ(cell("Key1"), "S, Down, Space");
  EXPECT_TRUE(active("Canvas/KeysPanel"));

  // A new run reads the store back over the defaults.
  engine::InputMap fresh;
  content::GameControls::applyStored(fresh);
  EXPECT_EQ(content::GameControls::describe(fresh, Action::Gas, Device::Keyboard), "I");

  click("Canvas/KeysPanel/Card/Defaults");
  EXPECT_EQ(cell("Key0"), "W, Up");
  EXPECT_EQ(cell("Pad4"), "Y");
  EXPECT_EQ(engine::Prefs::getInt("KeyGas"), 0);
}

TEST_F(KeyBindingsTest, AStoredBindingThatNamesNoKeyFallsBackWithOneLine) {
  engine::log::Capture capture;
  engine::Prefs::setInt("KeyGear", 987654);
  engine::Prefs::setInt("PadGear",
                        engine::input_codes::code(*engine::InputSource::parse("w")));  // a key, not a button
  engine::InputMap map;
  content::GameControls::applyStored(map);
  EXPECT_EQ(content::GameControls::describe(map, Action::Gear, Device::Keyboard), "X");
  EXPECT_EQ(content::GameControls::describe(map, Action::Gear, Device::Controller), "Y");
  EXPECT_EQ(capture.count("stored binding"), 2u) << "one line for each";
  EXPECT_EQ(engine::Prefs::getInt("KeyGear"), 987654) << "left in the store for a build that knows it";
}

TEST_F(KeyBindingsTest, TheTutorialNamesTheControlsOfTheDeviceInHand) {
  struct Row {
    Device device;
    const char* line2;
    const char* camera;
  };
  const Row rows[] = {
      {Device::Touch, "Press D to drive forward and R to reverse.", "Tap to change the view"},
      {Device::Keyboard, "Press X to switch between drive and reverse.", "Press C to change the view"},
      {Device::Controller, "Press Y to switch between drive and reverse.", "Press X to change the view"}};
  load("GamePlay");
  at("Canvas/SwipeHand").setActive(true);  // as the tutorial's SHOW ME does
  at("Canvas/CameraHand").setActive(true);
  for (const Row& r : rows) {
    world->actions().setLastDevice(r.device);
    frames(1);
    EXPECT_EQ(textOf("Canvas/SwipeHand/Line2"), r.line2);
    EXPECT_EQ(textOf("Canvas/CameraHand/Hint"), r.camera);
  }
  // The keys the player chose, not the defaults.
  world->actions().rebind(Action::Gear, *engine::InputSource::parse("g"));
  EXPECT_EQ(DeviceHint::fill("Press {gear}", world->actions(), Device::Keyboard), "Press G");
}

}  // namespace
}  // namespace menustest
