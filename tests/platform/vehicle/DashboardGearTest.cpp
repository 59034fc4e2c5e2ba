// The dashboard gear lever and the gear-change routine it starts.

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/vehicle/DashboardGear.h"
#include "platform/vehicle/VehicleController.h"

namespace {

using vehicle::DashboardGear;
using vehicle::VehicleController;

// Loads three vehicles and two dashboards from text and checks how a lever position becomes a
// gear. A moved lever goes through applyLever to the controllers, whose gear routine waits out the
// shift time of 0.3 s before the new gear engages, so the tests simulate 0.5 s before reading it.
// Gear -1 is reverse and 0 is first. Both component types also keep a static registered slot,
// shared by all their instances. Flags passed to vehicleObject must end in a comma, because they
// are spliced in just before the wheels key.
std::string vehicleObject(const std::string& name, const std::string& flags) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "VehicleController", "shiftTime": 0.3, )" +
         flags + R"("wheels": [{"object": ")" + name +
         R"(/W", "powered": true}]}], "children": [{"name": "W"}]})";
}

class DashboardGearTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.loadSceneFromText(R"({"objects": [)" + vehicleObject("Bus", "") + ", " +
                                vehicleObject("AiBus", R"("aiDriven": true, )") + ", " +
                                vehicleObject("Parked", R"("controllable": false, )") + R"(,
      {"name": "Dash", "components": [{"type": "DashboardGear"}]},
      {"name": "Dash2", "components": [{"type": "DashboardGear", "leverPosition": 1}]}]})",
                            "dash.json");
    // The tests read what the dashboards gather when they start, so a step runs before any of
    // them.
    world.step(1.f / 60.f);
  }
  VehicleController& controller(const std::string& name) {
    // The name must be an object in the scene with this component, as neither lookup is checked
    // before use.
    return *world.findPath(name)->getComponentPtr<VehicleController>();
  }
  DashboardGear& dash(const std::string& name = "Dash") {
    return *world.findPath(name)->getComponentPtr<DashboardGear>();
  }
  engine::World world;
};

TEST_F(DashboardGearTest, TakesEveryControllerAndTheLastStartedIsRegistered) {
  EXPECT_EQ(dash().controllers.size(), 3u);
  EXPECT_EQ(DashboardGear::registered.get(), &dash("Dash2"));
  EXPECT_EQ(dash().lastDirection, 0);
  // Every controller takes the shared slot when created: the last one holds it.
  EXPECT_EQ(VehicleController::registered.get(), &controller("Parked"));
}

TEST_F(DashboardGearTest, LeverSelectsReverseAndDriveOnlyWhenItMoved) {
  DashboardGear& d = dash();
  d.leverPosition = 1;
  d.applyLever();
  EXPECT_TRUE(controller("Bus").shifting());
  EXPECT_EQ(controller("Bus").currentGear, 0);  // clutch out first
  world.simulate(0.5f);
  EXPECT_EQ(controller("Bus").currentGear, -1);
  EXPECT_EQ(controller("Bus").direction(), -1);
  // AI-driven and uncontrollable vehicles are left alone.
  EXPECT_EQ(controller("AiBus").currentGear, 0);
  EXPECT_EQ(controller("Parked").currentGear, 0);

  // The same position again changes nothing.
  controller("Bus").currentGear = 0;
  // The gear was set to 0 by hand while the lever stayed at 1. Acting on the position rather than
  // on a change would bring back -1.
  d.applyLever();
  world.simulate(0.5f);
  EXPECT_EQ(controller("Bus").currentGear, 0);

  // Puts the vehicle in reverse again, so that moving the lever to 0 has a gear to leave.
  controller("Bus").currentGear = -1;
  d.leverPosition = 0;
  d.applyLever();
  world.simulate(0.5f);
  EXPECT_EQ(controller("Bus").currentGear, 0);
  EXPECT_EQ(controller("Bus").direction(), 1);
}

TEST_F(DashboardGearTest, GearChangeRoutineLastChangeWins) {
  VehicleController& bus = controller("Bus");
  bus.startRoutine(bus.ChangingGear(-1));
  // 0.1 s is inside the 0.3 s shift, so the next request arrives while the first is still under
  // way.
  world.simulate(0.1f);
  bus.changeGear(0);  // drive pressed before reverse engaged
  world.simulate(0.5f);
  EXPECT_EQ(bus.currentGear, 0);
  EXPECT_FALSE(bus.shifting());

  // "First gear" from a higher forward gear keeps the gear: it means drive.
  bus.currentGear = 2;
  bus.changeGear(0);
  world.simulate(0.5f);
  // A request for 0 taken literally would have dropped the gear from 2 to 0.
  EXPECT_EQ(bus.currentGear, 2);

  // Captures the log so the message about the bad gear can be checked below.
  engine::log::Capture quiet;
  bus.changeGear(-7);
  world.simulate(0.5f);
  // A number below the range is logged and ends as reverse, the lowest gear, rather than leaving
  // the gear at 2.
  EXPECT_EQ(bus.currentGear, -1);
  EXPECT_TRUE(quiet.contains("no gear -7"));
}

}  // namespace
