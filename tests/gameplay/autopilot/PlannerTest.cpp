// The autopilot's planning parts on small made-up grounds: the room read
// from an occupancy grid, the shortest two-way manoeuvres, and the search
// that must reverse into a bay it cannot enter nose first.

#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/autopilot/BusFootprint.h"
#include "gameplay/autopilot/OccupancyGrid.h"
#include "gameplay/autopilot/PathPlanner.h"
#include "gameplay/autopilot/ReedsShepp.h"

namespace {

using autopilot::Pose;
constexpr float kPi = 3.14159265f;

TEST(OccupancyGrid, RoomIsTheDistanceToTheNearestTakenCell) {
  autopilot::OccupancyGrid grid({0.f, 0.f}, {20.f, 20.f}, 0.2f);
  grid.addBox({10.f, 10.f}, {1.f, 0.f}, {0.f, 1.f});  // a 2 x 2 m block in the middle
  grid.finish();
  struct Case {
    glm::vec2 at;
    float room;
  };
  const Case cases[] = {
      {{10.f, 10.f}, 0.f},             // inside
      {{14.f, 10.f}, 3.f},             // 3 m east of its edge
      {{10.f, 6.5f}, 2.5f},            // south
      {{13.f, 13.f}, std::sqrt(8.f)},  // off a corner
      {{1.f, 10.f}, 1.f},              // the edge of the grid counts as taken
      {{-1.f, 10.f}, 0.f},             // outside the grid
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
    // At most half a cell more room than there is, and at most a cell and a half less.
    EXPECT_LE(grid.clearance(c.at), c.room + 0.1f);
    EXPECT_GE(grid.clearance(c.at), c.room - 0.31f);
  }
}

TEST(ReedsShepp, ShortestManoeuvresEndOnTheGoal) {
  const float r = 8.f;
  struct Case {
    const char* what;
    Pose to;
    bool reverses;
  };
  const Case cases[] = {
      {"straight ahead", {20.f, 0.f, 0.f}, false},
      {"straight behind", {-12.f, 0.f, 0.f}, true},
      {"a quarter turn left", {r, r, kPi / 2}, false},
      {"a lane to the left, far ahead", {40.f, 3.5f, 0.f}, false},
      {"parallel, a lane to the side", {3.f, 3.5f, 0.f}, true},
      {"into a bay behind, tail first", {-10.f, -10.f, kPi / 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Pose from{5.f, -3.f, 0.3f};
    // The case's goal, placed relative to `from`.
    const glm::vec2 f = from.forward(), l(-f.y, f.x);
    const glm::vec2 at = from.position() + f * c.to.x + l * c.to.y;
    const Pose to{at.x, at.y, from.heading + c.to.heading};
    auto parts = autopilot::ReedsShepp::shortest(from, to, r);
    ASSERT_TRUE(parts.has_value());
    const autopilot::Path path = autopilot::ReedsShepp::sample(from, *parts, r, 0.25f);
    EXPECT_NEAR(path.back().pose.x, to.x, 0.02f);
    EXPECT_NEAR(path.back().pose.y, to.y, 0.02f);
    EXPECT_NEAR(std::remainder(path.back().pose.heading - to.heading, 2 * kPi), 0.f, 0.01f);
    EXPECT_GE(autopilot::ReedsShepp::length(*parts), glm::distance(from.position(), to.position()) - 0.01f);
    bool reverses = false;
    for (const auto& p : path) reverses |= p.direction < 0;
    EXPECT_EQ(reverses, c.reverses);
  }
  auto straight = autopilot::ReedsShepp::shortest({0, 0, 0}, {20, 0, 0}, r);
  ASSERT_TRUE(straight);
  EXPECT_NEAR(autopilot::ReedsShepp::length(*straight), 20.f, 1e-3f);
}

// A dead-end street 14 m wide with a bay off its side near the end: the
// bay's back wall faces the street's end, so the bus must drive past and
// reverse in, as the bay asks it to face out.
TEST(PathPlanner, ReversesIntoABayItCannotEnterNoseFirst) {
  autopilot::OccupancyGrid grid({-20.f, -10.f}, {80.f, 40.f}, 0.2f);
  auto wall = [&](glm::vec2 lo, glm::vec2 hi) {
    grid.addBox((lo + hi) * 0.5f, {(hi.x - lo.x) * 0.5f, 0.f}, {0.f, (hi.y - lo.y) * 0.5f});
  };
  wall({-20.f, -10.f}, {80.f, -7.f});  // south kerb
  wall({-20.f, 7.f}, {40.f, 40.f});    // north kerb, up to the bay
  wall({45.f, 7.f}, {80.f, 40.f});     // north kerb past the bay
  wall({40.f, 22.f}, {45.f, 40.f});    // the bay's back wall
  wall({70.f, -10.f}, {80.f, 40.f});   // the street's end
  grid.finish();
  autopilot::BusFootprint bus;
  autopilot::PathPlanner planner(grid, bus);
  const Pose start = bus.axleFor({0.f, 0.f}, 0.f);
  // Parked facing the street (south), body centre in the bay.
  const autopilot::Goal goal{bus.axleFor({42.5f, 14.5f}, -kPi / 2), true, 0.f};
  auto path = planner.plan(start, goal);
  ASSERT_TRUE(path.has_value()) << "after " << planner.expansions() << " states";
  EXPECT_NEAR(path->back().pose.x, goal.axle.x, 0.05f);
  EXPECT_NEAR(path->back().pose.y, goal.axle.y, 0.05f);
  bool reversed = false;
  for (const auto& p : *path) {
    reversed |= p.direction < 0;
    ASSERT_GE(bus.clearance(grid, p.pose, -1.f, 1e9f), planner.settings().minClearance - 0.01f)
        << "at " << p.pose.x << ", " << p.pose.y;
  }
  EXPECT_TRUE(reversed);
  EXPECT_EQ(path->back().direction, -1) << "the bay is entered tail first";
}

TEST(PathPlanner, NoWayThroughAClosedStreet) {
  autopilot::OccupancyGrid grid({-20.f, -10.f}, {60.f, 10.f}, 0.2f);
  grid.addBox({20.f, 0.f}, {0.5f, 0.f}, {0.f, 10.f});  // a wall across the street
  grid.finish();
  autopilot::BusFootprint bus;
  autopilot::PathPlanner::Settings settings;
  settings.maxExpansions = 20000;
  autopilot::PathPlanner planner(grid, bus, settings);
  EXPECT_FALSE(planner.plan(bus.axleFor({0.f, 0.f}, 0.f), {bus.axleFor({40.f, 0.f}, 0.f), true, 0.f}));
}

}  // namespace
