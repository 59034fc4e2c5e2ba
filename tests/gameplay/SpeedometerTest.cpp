// The HUD's speedometer: whole km/h of the bus, forward or back, written
// only when the number changes.

#include <cmath>
#include <limits>

#include "GameplayTestKit.h"
#include "gameplay/Speedometer.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/VehicleController.h"

namespace gameplaytest {
namespace {

// Speeds round to the nearest whole number with halves going up, so 0.49 shows 0 and 0.5 shows 1.
// The sign is dropped, so reversing at -11.6 shows 12, and NaN shows 0.
TEST(SpeedometerShown, WholeKilometresAnHourWithoutASign) {
  struct Case {
    float kmh;
    int shown;
  };
  for (const Case& c : {Case{0.f, 0}, Case{0.49f, 0}, Case{0.5f, 1}, Case{42.6f, 43}, Case{-11.6f, 12},
                        Case{std::numeric_limits<float>::quiet_NaN(), 0}})
    EXPECT_EQ(Speedometer::shown(c.kmh), c.shown) << c.kmh;
}

class SpeedometerTest : public GameplayTest {};

TEST_F(SpeedometerTest, ShowsTheSpeedOfTheBusAsItDrives) {
  loadGamePlay();
  engine::Object& hud = world->createObject("Speedometer");
  auto* value = hud.addComponent<engine::Text>();
  hud.addComponent<Speedometer>()->Value = engine::Ref<engine::Text>(value);
  frames(1);
  EXPECT_EQ(value->text(), "0");

  auto& bus = *vehicle::VehicleController::registered;
  vehicle::VehicleInput gas;
  gas.gas = 1.f;
  for (int i = 0; i < 120; ++i) {
    // The input is given again before each frame, so the gas stays down for the whole drive.
    bus.setInput(gas);
    frames(1);
  }
  // Without real movement the comparison below could pass with a display stuck at 0.
  ASSERT_GT(bus.speedKmh(), 3.f);
  EXPECT_EQ(value->text(), std::to_string(Speedometer::shown(bus.speedKmh())));
}

}  // namespace
}  // namespace gameplaytest
