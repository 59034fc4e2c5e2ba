// The autopilot on a shipped level with something the level did not plan
// for: traffic that stands in its way for good. The bus waits for it
// without touching it, then plans round it and still parks.

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "TempDir.h"
#include "gameplay/autopilot/Autopilot.h"
#include "gameplay/autopilot/AutopilotTestKit.h"
#include "platform/engine/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"

namespace {

TEST(Autopilot, GoesRoundTrafficThatStandsInItsWayAndStillParks) {
  testtmp::TempDir data("autopilot-traffic");
  engine::log::Capture log{true};
  ASSERT_TRUE(engine::Prefs::open(data.path()));
  auto world = autopilottest::playLevel(0, 11);
  // A broken-down car in the middle of the first straight, tagged as traffic
  // so the autopilot's map leaves it to the sensors.
  engine::Object& car = world->createObject("StalledCar");
  car.setTag("traffic");
  car.setPosition({0.f, 0.f, 32.f});
  auto* box = car.addComponent<engine::BoxCollider>();
  box->size = {1.9f, 1.5f, 4.4f};
  box->center = {0.f, 0.75f, 0.f};
  car.setActive(false);  // joins physics with its size set
  car.setActive(true);

  Autopilot* pilot = autopilot::engage(*world);
  ASSERT_NE(pilot, nullptr);
  for (double t = 0.0; t < 150.0 && !pilot->completed() && !pilot->failed(); t += autopilottest::kFrame)
    world->step(autopilottest::kFrame);
  EXPECT_TRUE(pilot->completed()) << pilot->problem();
  EXPECT_EQ(pilot->hits(), 0);
  EXPECT_TRUE(log.contains("autopilot: planning round StalledCar, which stands in the way"));
  world.reset();
  engine::Prefs::close();
}

// In a window the search runs beside the frames: the bus stands on the
// brake until the way is known, then drives it as a headless run does.
TEST(Autopilot, PlansBesideTheFramesAndStillParks) {
  testtmp::TempDir data("autopilot-background");
  engine::log::Capture log{true};
  ASSERT_TRUE(engine::Prefs::open(data.path()));
  auto world = autopilottest::playLevel(0, 11);
  Autopilot* pilot = autopilot::engage(*world);
  ASSERT_NE(pilot, nullptr);
  pilot->planInBackground = true;
  for (double t = 0.0; t < 120.0 && !pilot->completed() && !pilot->failed(); t += autopilottest::kFrame)
    world->step(autopilottest::kFrame);
  EXPECT_TRUE(pilot->completed()) << pilot->problem();
  EXPECT_EQ(pilot->plans(), 1);
  world.reset();
  engine::Prefs::close();
}

}  // namespace
