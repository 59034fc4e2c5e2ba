// The autopilot's watch on crossing traffic: a car about to pass through the
// stretch the bus is entering holds the bus short of it, also one whose route
// turns into the way at its next corner; a standing car, a car on a street of
// its own, or a car whose way the bus already stands in does not.

#include <gtest/gtest.h>

#include "gameplay/autopilot/BusFootprint.h"
#include "gameplay/autopilot/TrafficWatch.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "world/TraficAI.h"

namespace {

TEST(TrafficWatch, WaitsOnlyForACarThatWillCrossTheWayAhead) {
  struct Case {
    const char* what;
    glm::vec2 from, velocity;  // the car, in m/s
    bool waits;
    std::vector<glm::vec2> route = {};  // the car's waypoints ahead, if it drives a route
  };
  const Case cases[] = {
      {"a car coming up a side street", {20.f, 12.f}, {0.f, -4.f}, true},
      {"the same car standing", {20.f, 12.f}, {0.f, 0.f}, false},
      {"a car on a street of its own alongside", {0.f, 15.f}, {4.f, 0.f}, false},
      {"a car across the bus's front already", {6.f, 3.f}, {0.f, -4.f}, false},
      // Heading along the bus's way for now, but its route turns across it.
      {"a car turning into the way at its next corner",
       {28.f, 14.f},
       {-6.f, 0.f},
       true,
       {{20, 14}, {20, -20}}},
      {"a car whose route turns away", {28.f, 14.f}, {-6.f, 0.f}, false, {{20, 14}, {20, 40}}},
  };
  engine::log::Capture log{true};
  autopilot::BusFootprint bus;
  autopilot::Path way;  // 60 m straight ahead along +X, forwards
  for (int i = 0; i <= 240; ++i) way.push_back({{i * 0.25f, 0.f, 0.f}, 1, 0.f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::World world;
    engine::Object& car = world.createObject("Car");
    auto* ai = car.addComponent<TraficAI>();
    for (glm::vec2 q : c.route) {
      engine::Object& point = world.createObject("P");
      point.setPosition({q.x, 0.f, q.y});
      ai->wayPoints.emplace_back(&point);
    }
    if (!ai->wayPoints.empty()) ai->destination = ai->wayPoints.front();
    car.setPosition({c.from.x, 0.f, c.from.y});
    autopilot::TrafficWatch watch;
    watch.read(world);
    // A second of driving, as the watch sees it frame by frame.
    for (int frame = 1; frame <= 30; ++frame) {
      const glm::vec2 p = c.from + c.velocity * (frame / 30.f);
      car.setPosition({p.x, 0.f, p.y});
      watch.observe(1.f / 30.f);
    }
    const float limit = watch.limit(way, 0, bus);
    if (c.waits) {
      EXPECT_GT(limit, 0.5f);
      EXPECT_LT(limit, 12.f) << "the front stops short of the car's way";
    } else {
      EXPECT_GT(limit, 1e6f);
    }
  }
}

}  // namespace
