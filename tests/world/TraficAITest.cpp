// Traffic driving on the real capsule mover: the route, the arrival rule,
// turning, the wheels, and halting and resuming by the enabled flag.

#include <cmath>

#include "WorldTestKit.h"
#include "world/TraficAI.h"

namespace {

using worldtest::WorldTest;

// A car at the origin facing +Z and a route whose points the test gives.
std::string car(const std::string& points, const std::string& extra = "", int wayPoints = -1) {
  int count = 0;
  // Counts one point per opening brace, so a point must be a flat object; nested braces would be
  // counted as further points.
  for (char c : points) count += c == '{';
  // Only a negative value asks for the full count. Zero is kept, as it stands for an empty array.
  if (wayPoints < 0) wayPoints = count;
  // The text starts with a comma because it continues a list of objects. In the same way extra
  // lands inside the TraficAI component, so it must bring its own leading comma.
  return R"(, {"name": "Route", "children": [)" + points + R"(]},
    {"name": "Car", "tag": "traffic", "position": [0, 0.05, 0], "components": [
      {"type": "CharacterController", "radius": 0.8, "height": 2, "center": [0, 1, 0], "skinWidth": 0.05},
      {"type": "TraficAI", "Points": "Route", "wayPoints": )" +
         std::to_string(wayPoints) + R"(, "speed": 6, "rotationSpeed": 3, "tyer": ["Car/Wheel"])" + extra +
         R"(}],
     "children": [{"name": "Wheel", "position": [0.8, 0.3, 1.2]}]})";
}

// The smaller angle of a rotation, degrees.
float turnDegrees(const glm::quat& q) { return glm::degrees(2.f * std::acos(std::min(1.f, std::abs(q.w)))); }

// Finds the car by name on each call, so a test may load a new scene and go on using the same
// helpers.
class TraficAITest : public WorldTest {
 protected:
  TraficAI& ai() { return component<TraficAI>("Car"); }
  glm::vec3 carPosition() { return object("Car").position(); }
};

TEST_F(TraficAITest, DrivesTheClosedLoopAndWrapsAfterTheLastPoint) {
  load(car(R"({"name": "A", "position": [0, 0, 10]}, {"name": "B", "position": [10, 0, 10]})"));
  frames(1);
  EXPECT_EQ(ai().destination.get(), world.findPath("Route/A").get());
  EXPECT_EQ(ai().wayPoints.size(), 2u);

  // After the last point the index can stand at 2, the length of the array, before it returns to
  // 0.
  int sawIndexAtLength = 0;
  bool backToFirst = false;
  // The frame count is only an upper limit; the loop ends as soon as the car heads for the first
  // point again.
  for (int i = 0; i < 60 * 12 && !backToFirst; ++i) {
    frames(1);
    if (ai().index == 2) {
      ++sawIndexAtLength;
      EXPECT_EQ(ai().destination.get(), world.findPath("Route/B").get());  // stays on the last point
    }
    // The index is 0 at the start too, so 0 counts as a return only after 2 has been seen.
    backToFirst = sawIndexAtLength > 0 && ai().index == 0;
  }
  EXPECT_GT(sawIndexAtLength, 0);
  EXPECT_TRUE(backToFirst);
  EXPECT_EQ(ai().destination.get(), world.findPath("Route/A").get());
  EXPECT_NEAR(carPosition().y, 0.05f, 0.05f);  // on the ground all the way, no vertical build-up
}

TEST_F(TraficAITest, OneWaypointRouteKeepsSteeringToThatPoint) {
  load(car(R"({"name": "Only", "position": [0, 0, 6]})"));
  frames(120);
  EXPECT_EQ(ai().destination.get(), world.findPath("Route/Only").get());
  // Measured on the ground plane, leaving out the car's height.
  EXPECT_LT(glm::distance(glm::vec2(carPosition().x, carPosition().z), glm::vec2(0, 6)), 2.1f);
  for (int i = 0; i < 30; ++i) {
    frames(1);
    EXPECT_EQ(ai().destination.get(), world.findPath("Route/Only").get());
    // With one point the index may reach the array's length, 1, but the destination must not
    // change with it.
    EXPECT_TRUE(ai().index == 0 || ai().index == 1) << ai().index;
  }
}

TEST_F(TraficAITest, HaltedVehicleStandsAndResumesTowardTheSameWaypoint) {
  // A lies far enough ahead that the car is still on its first leg when it is halted.
  load(car(R"({"name": "A", "position": [0, 0, 30]}, {"name": "B", "position": [30, 0, 30]})"));
  frames(30);
  ai().setEnabled(false);
  const glm::vec3 stoppedAt = carPosition();
  const glm::quat wheel = object("Car/Wheel").localRotation();
  frames(60);
  // Compared exactly, since a halted car must not creep even slightly.
  EXPECT_EQ(carPosition(), stoppedAt);
  EXPECT_EQ(object("Car/Wheel").localRotation(), wheel);  // wheels at rest
  EXPECT_EQ(ai().index, 0);
  ai().setEnabled(true);
  frames(30);
  EXPECT_EQ(ai().destination.get(), world.findPath("Route/A").get());
  EXPECT_GT(carPosition().z, stoppedAt.z + 2.f);  // on toward A, not B
  EXPECT_NEAR(carPosition().x, 0.f, 0.05f);
}

TEST_F(TraficAITest, ALongFrameTurnsFullyToFaceTheWaypoint) {
  // The point lies due +X of a car facing +Z, so a full turn to it is 90 degrees.
  load(car(R"({"name": "East", "position": [20, 0.05, 0]})"));
  frames(1, 0.f);  // start steps; a zero frame neither moves nor turns
  EXPECT_NEAR(object("Car").forward().z, 1.f, 1e-4f);
  frames(1, 0.5f);  // 0.5 s x rotationSpeed 3 clamps at 1
  // The product is 1.5; held at 1, it brings the car exactly onto the waypoint's direction and not
  // past it.
  EXPECT_NEAR(object("Car").forward().x, 1.f, 1e-3f);
}

TEST_F(TraficAITest, WheelsTurnAFixedStepPerFrameOnlyWithoutHuman) {
  for (bool human : {false, true}) {
    SCOPED_TRACE(human ? "Human" : "vehicle");
    load(car(R"({"name": "A", "position": [0, 0, 40]})", human ? R"(, "Human": true)" : ""));
    // Gets the start steps out of the way, so the frames measured below are ordinary ones.
    frames(1);
    // One frame is three times as long as the other, yet both must turn the wheel by the same
    // amount.
    for (float dt : {1.f / 60.f, 1.f / 20.f}) {
      const glm::quat before = object("Car/Wheel").localRotation();
      frames(1, dt);
      // Undoing the earlier rotation on the left leaves the turn in the wheel's own axes, which is
      // why X is checked below.
      const glm::quat turn = glm::inverse(before) * object("Car/Wheel").localRotation();
      const float degrees = turnDegrees(turn);
      if (human) {
        EXPECT_NEAR(degrees, 0.f, 1e-3f);
      } else {
        EXPECT_NEAR(degrees, 160.f, 0.05f);  // -200 degrees is a 160-degree turn the other way
        // The sign is dropped because the same turn can be read about X or about -X.
        EXPECT_NEAR(std::abs(glm::axis(turn).x), 1.f, 1e-4f);
      }
    }
  }
}

TEST_F(TraficAITest, WheelsTurnWhilePushedAgainstAWall) {
  load(
      R"(, {"name": "Block", "position": [0, 1, 3], "components": [{"type": "BoxCollider", "size": [6, 2, 1]}]})" +
      car(R"({"name": "Behind", "position": [0, 0, 20]})"));
  frames(120);
  // The block's near face is at 3 - 0.5 = 2.5, and the capsule's radius keeps the car's centre 0.8
  // short of it, at about 1.7.
  EXPECT_LT(carPosition().z, 2.5f - 0.8f + 0.01f);  // held by the block
  const glm::quat before = object("Car/Wheel").localRotation();
  frames(1);
  // The wheels turn by frame and not by distance covered, so a blocked car still shows the full
  // step.
  EXPECT_NEAR(turnDegrees(glm::inverse(before) * object("Car/Wheel").localRotation()), 160.f, 0.05f);
}

TEST_F(TraficAITest, AShortWaypointArrayDrivesOnlyItsOwnPoints) {
  // The route has three children but the array holds two, so C must not become a destination.
  load(car(
      R"({"name": "A", "position": [0, 0, 5]}, {"name": "B", "position": [5, 0, 5]}, {"name": "C", "position": [5, 0, 0]})",
      "", 2));
  EXPECT_TRUE(log.contains("wayPoints holds 2 of the 3 points of 'Route'"));
  EXPECT_EQ(ai().wayPoints.size(), 2u);
  for (int i = 0; i < 60 * 8; ++i) {
    frames(1);
    // 2 is allowed, as the index may equal the array's length before it wraps.
    ASSERT_LE(ai().index, 2);
    EXPECT_NE(ai().destination.get(), world.findPath("Route/C").get());
  }
}

TEST_F(TraficAITest, AnEmptyWaypointArrayLeavesTheVehicleStanding) {
  // The explicit 0 gives an array without entries although the route has a point.
  load(car(R"({"name": "A", "position": [0, 0, 5]})", "", 0));
  frames(30);
  // With no destination the car stays where it is, and this is not reported as an error.
  EXPECT_FALSE(ai().destination);
  EXPECT_NEAR(carPosition().z, 0.f, 1e-4f);
  EXPECT_FALSE(log.contains("error:"));
}

}  // namespace
