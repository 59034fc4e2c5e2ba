// The settings screen of the main menu: the steering-scheme table, shadows
// with and without a light to change, and stored values arriving through
// the sliders' ranges.

#include "busgame/Version.h"
#include "menus/GameSetting.h"
#include "menus/MenuTestKit.h"
#include "platform/audio/AudioListener.h"
#include "platform/render/Light.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/SteeringSettings.h"
#include "state/Keys.h"

namespace menustest {
namespace {

using engine::Prefs;
const std::string kCard = "Canvas/SettingsPanel/Card/";

// Each test starts on a freshly loaded main menu; a test that stores values for the screen to read
// has to load it again.
class GameSettingTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    load("MainMenu");
  }
  GameSetting& screen() { return component<GameSetting>("Settings"); }
};

// One row of the steering table. A nullptr or -1 makes the test compare with what it recorded
// before the call, and in rows that change nothing the wheel column is not read.
struct SchemeCase {
  const char* name;
  int index;
  bool wheel;
  const char* buttonsSprite;  // nullptr: left as it was
  const char* wheelSprite;
  int stored;  // -1: left as it was
};

class SteeringScheme : public GameSettingTest, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(SteeringScheme, FollowsItsRow) {
  const SchemeCase& c = GetParam();
  // Start from the buttons scheme so every column can be seen to change or stay.
  screen().ChangeController(1);
  // These settings are shared, not owned by the screen, so the test sets what it relies on instead
  // of trusting what an earlier row left.
  auto& steering = vehicle::SteeringSettings::shared();
  // Set by hand so that a row which clears it can be told from one that leaves it alone.
  steering.tilt = true;
  // No row stores 7, so finding it afterwards proves that nothing was written.
  Prefs::setInt(keys::MyControls, 7);
  const std::string buttonsBefore = spriteOf(kCard + "UIButtons");
  const std::string wheelBefore = spriteOf(kCard + "SteeringButton");
  const bool wheelBeforeFlag = steering.wheel;

  screen().ChangeController(c.index);
  // Index 2 switches the wheel on but touches neither the images nor the store, so its stored
  // value of -1 alone would wrongly class it with the rows that do nothing.
  const bool changes = c.stored >= 0 || c.index == 2;
  EXPECT_EQ(steering.wheel, changes ? c.wheel : wheelBeforeFlag);
  EXPECT_EQ(steering.tilt, !changes);  // never switched on; left alone by other rows
  // For index 0 the buttons image goes from green to gray; for index 5 the column is nullptr, so
  // the image recorded above is expected.
  EXPECT_EQ(spriteOf(kCard + "UIButtons"), c.buttonsSprite ? c.buttonsSprite : buttonsBefore);
  EXPECT_EQ(spriteOf(kCard + "SteeringButton"), c.wheelSprite ? c.wheelSprite : wheelBefore);
  EXPECT_EQ(Prefs::getInt(keys::MyControls), c.stored >= 0 ? c.stored : 7);
}

// The last argument names each test after its row, so row names must be unique and hold only
// characters GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Rows, SteeringScheme,
                         ::testing::Values(SchemeCase{"Wheel", 0, true, "button_gray", "button_green", 0},
                                           SchemeCase{"Buttons", 1, false, "button_green", "button_gray", 1},
                                           SchemeCase{"WheelUnmarked", 2, true, nullptr, nullptr, -1},
                                           SchemeCase{"Other", 5, false, nullptr, nullptr, -1},
                                           SchemeCase{"Negative", -1, false, nullptr, nullptr, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameSettingTest, ShadowButtonsChangeTheLightOnlyWithShadowcheck) {
  auto& light = component<engine::Light>("Directional Light");
  for (bool check : {true, false}) {
    screen().shadowcheck = check;
    // 0.8 is neither the 0 of the off button nor the 0.5 of the on button, so any write to the
    // light shows.
    light.setShadowStrength(0.8f);
    screen().shadowsOFF_Btn();
    EXPECT_FLOAT_EQ(light.shadowStrength(), check ? 0.f : 0.8f);
    // The key holds 1 for shadows off and 0 for on, and is written whether or not the light may be
    // changed.
    EXPECT_EQ(Prefs::getInt(keys::shadow), 1);
    EXPECT_EQ(spriteOf(kCard + "ShadowON"), "button_gray");
    EXPECT_EQ(spriteOf(kCard + "ShadowOFF"), "button_green");
    screen().shadowsON_Btn();
    EXPECT_FLOAT_EQ(light.shadowStrength(), check ? 0.5f : 0.8f);
    EXPECT_EQ(Prefs::getInt(keys::shadow), 0);
    EXPECT_EQ(spriteOf(kCard + "ShadowON"), "button_green");
    EXPECT_EQ(spriteOf(kCard + "ShadowOFF"), "button_gray");
  }
}

TEST_F(GameSettingTest, AScreenWithoutALightStillSwapsTheImagesAndStores) {
  // With shadowcheck off the buttons leave the light alone, so a null light must do no harm.
  screen().shadowcheck = false;
  screen().directionlight = nullptr;
  // Drops the lines written while the scene loaded, so the check at the end sees only what the
  // button logs.
  log.clear();
  screen().shadowsOFF_Btn();
  EXPECT_EQ(Prefs::getInt(keys::shadow), 1);
  EXPECT_EQ(spriteOf(kCard + "ShadowOFF"), "button_green");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(GameSettingTest, StoredValuesArriveLimitedToTheSliders) {
  auto& steer = component<engine::Slider>(kCard + "SteeringMoveValue");
  struct Case {
    float steering, expectSteering, volume, expectVolume;
  };
  // Taken from the slider's own limits, so the test holds if the scene's range is changed.
  const float mid = (steer.minValue() + steer.maxValue()) / 2.f;
  // The whole list is built before the first reload, while steer still belongs to the loaded
  // scene. Volume 2 is expected to arrive as 1 and -1 as 0, while the middle case lies inside both
  // ranges and must come through unchanged.
  for (const Case& c : {Case{-5.f, steer.minValue(), 2.f, 1.f}, Case{1e4f, steer.maxValue(), -1.f, 0.f},
                        Case{mid, mid, 0.25f, 0.25f}}) {
    // Stored before the load, because the screen takes its values from the store as the scene
    // comes up.
    Prefs::setFloat(keys::SteeringMoveValue, c.steering);
    Prefs::setFloat(keys::AudioListenerValue, c.volume);
    load("MainMenu");
    // Looked up again, since the load has replaced the scene that steer was found in.
    auto& s = component<engine::Slider>(kCard + "SteeringMoveValue");
    auto& v = component<engine::Slider>(kCard + "AudioSlider");
    EXPECT_FLOAT_EQ(s.value(), c.expectSteering) << c.steering;
    EXPECT_FLOAT_EQ(v.value(), c.expectVolume) << c.volume;
    // The listener must get the limited volume, not the raw stored one.
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), c.expectVolume) << c.volume;
  }
}

TEST_F(GameSettingTest, MovingTheSlidersStoresAndAppliesAtOnce) {
  // No frame is run after setValue(), so storing and applying must both happen inside the call.
  component<engine::Slider>(kCard + "AudioSlider").setValue(0.4f);
  EXPECT_FLOAT_EQ(Prefs::getFloat(keys::AudioListenerValue), 0.4f);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.4f);
  auto& steer = component<engine::Slider>(kCard + "SteeringMoveValue");
  // Three quarters of the way along the range, for example 3 on a slider from 0 to 4, so it is
  // always a value the slider accepts.
  const float v = steer.minValue() + 0.75f * (steer.maxValue() - steer.minValue());
  steer.setValue(v);
  EXPECT_FLOAT_EQ(Prefs::getFloat(keys::SteeringMoveValue), v);
}

// The number comes from the build; the scene only holds the prefix.
TEST_F(GameSettingTest, ShowsTheBuildsVersion) {
  // The panel has to be opened first, as the version label is checked for being active as well as
  // for its text.
  click("Canvas/Side/Settings");
  frames(1);
  ASSERT_TRUE(active(kCard + "Version"));
  EXPECT_EQ(textOf(kCard + "Version"), std::string("VERSION ") + BUSGAME_VERSION);
}

}  // namespace
}  // namespace menustest
