// Physics events and queries through the real frame loop: trigger enter /
// stay / exit per step, collisions that begin once, ray casts, and colliders
// that leave the world the moment their object is deactivated.

#include <glm/gtc/epsilon.hpp>

#include "PhysicsTestKit.h"
#include "platform/engine/Log.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"

using engine::Object;
using engine::RaycastHit;
using engine::Rigidbody;
using physicstest::PhysicsTest;

namespace {

using Journal = std::vector<std::string>;

// ---------------------------------------------------------------- triggers

struct TriggerCase {
  // Used as the last part of the gtest name, so it may hold only letters, digits and underscores
  // and must differ from case to case.
  const char* name;
  // Pasted as raw JSON into the visitor's component list, in front of the probe: one or more
  // objects with commas between them and none at the end.
  const char* visitorComponents;  // the object that passes through the zone
  // When false, both journals must stay empty, not just the zone's.
  bool reported;
};

class TriggerTest : public PhysicsTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerTest, EnterStayExitOncePerStepBothWays) {
  load(std::string(R"([
    {"name": "Zone", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
                                    {"type": "TestPhysicsProbe"}]},
    {"name": "Visitor", "position": [10, 0, 0], "components": [)") +
       GetParam().visitorComponents + R"(, {"type": "TestPhysicsProbe"}]}
  ])");
  Object& visitor = object("Visitor");
  // The probe stamps each entry with the physics step count, so this empty step is what makes the
  // enter below carry a 2.
  step();  // step 1: far away
  // The zone reaches from -1 to 1 on each axis, so 0.5 puts the visitor's centre well inside.
  // Setting the position reports nothing by itself; the next step finds the overlap.
  visitor.setPosition({0.5f, 0.f, 0.f});
  step();  // step 2: inside
  step();  // step 3: still inside
  visitor.setPosition({10.f, 0.f, 0.f});
  step();  // step 4: gone
  step();  // step 5: nothing more

  // The step that enters also sends the first stay, and the step that exits sends no stay. Two
  // steps inside therefore give two stays, stamped 2 and 3.
  const Journal expectedZone = {"2:enter:Visitor", "2:stay:Visitor", "3:stay:Visitor", "4:exit:Visitor"};
  const Journal expectedVisitor = {"2:enter:Zone", "2:stay:Zone", "3:stay:Zone", "4:exit:Zone"};
  EXPECT_EQ(probe("Zone").heard, GetParam().reported ? expectedZone : Journal{});
  EXPECT_EQ(probe("Visitor").heard, GetParam().reported ? expectedVisitor : Journal{});
}

// The three reported visitors carry either a kinematic body or a character controller. The last
// has a bare collider, which is the one difference that silences both sides.
INSTANTIATE_TEST_SUITE_P(
    Visitors, TriggerTest,
    ::testing::Values(
        TriggerCase{"KinematicBody",
                    R"({"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider"})", true},
        TriggerCase{"Mover", R"({"type": "CharacterController", "radius": 0.3, "height": 1})", true},
        TriggerCase{
            "TriggerOnABody",
            R"({"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider", "isTrigger": true})",
            true},
        // Neither side moves under physics: static geometry inside a zone says nothing.
        TriggerCase{"StaticCollider", R"({"type": "SphereCollider"})", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ColliderLeavingTheWorldInsideATriggerExitsAtOnce) {
  load(R"([
    {"name": "Zone", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]},
                                    {"type": "TestPhysicsProbe"}]},
    {"name": "Stays", "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider"}]},
    {"name": "Leaves", "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider"}]},
    {"name": "Doomed", "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider"}]}
  ])");
  step();
  // A reference to the probe's own list, so later callbacks show up in it. Clearing it drops the
  // entries of the first step, whose order among the three visitors is not checked.
  auto& heard = probe("Zone").heard;
  heard.clear();
  // The exit is sent from inside setActive: no step runs before the check, so the stamp is still
  // 1.
  object("Leaves").setActive(false);
  EXPECT_EQ(heard, Journal{"1:exit:Leaves"});
  // Unlike deactivating, destroying is put off. Doomed still gets its stay in step 2, and its exit
  // follows in the same frame with the same stamp.
  world.destroy(object("Doomed"));
  step();  // the destroy happens at the end of this frame
  EXPECT_EQ(heard, (Journal{"1:exit:Leaves", "2:stay:Stays", "2:stay:Doomed", "2:exit:Doomed"}));
  heard.clear();
  step();
  EXPECT_EQ(heard, Journal{"3:stay:Stays"});
}

// ---------------------------------------------------------------- collisions

TEST_F(PhysicsTest, CollisionBeginsOnceWithContactsPointingAtTheReceiver) {
  // A crate whose collider sits on a child: both objects hear the contact.
  load(R"([
    {"name": "Ground", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [20, 1, 20]}, {"type": "TestPhysicsProbe"}]},
    {"name": "Crate", "position": [0, 2, 0], "components": [{"type": "Rigidbody", "mass": 50}, {"type": "TestPhysicsProbe"}],
     "children": [{"name": "Shell", "components": [{"type": "BoxCollider"}, {"type": "TestPhysicsProbe"}]}]}
  ])");
  // The crate's underside starts at 1.5 and the ground's top is at 0, a fall of a little over half
  // a second. The rest of the two seconds lets it settle, and a begin event repeated while it
  // rests would raise the count above one.
  world.simulate(2.f);

  auto& crate = probe("Crate");
  // Must stop the test on failure, since front() on an empty list is undefined. The journal is
  // printed to show what was heard instead.
  ASSERT_EQ(crate.collisions.size(), 1u) << ::testing::PrintToString(crate.heard);
  EXPECT_EQ(probe("Crate/Shell").collisions.size(), 1u);
  const engine::Collision& c = crate.collisions.front();
  EXPECT_EQ(c.gameObject.get(), &object("Ground"));
  // The ground has a collider but no Rigidbody, so the other side's body is null here.
  EXPECT_EQ(c.rigidbody, nullptr);
  // Without this an empty contact list would let the loop below pass having checked nothing.
  ASSERT_FALSE(c.contacts.empty());
  for (const auto& p : c.contacts) {
    EXPECT_NEAR(p.normal.y, 1.f, 1e-3f);  // from the ground up into the crate
    EXPECT_NEAR(p.point.y, 0.f, 0.05f);
    // The shell is 1 wide, so contacts lie within 0.5 of its centre; the rest is slack.
    EXPECT_LE(std::abs(p.point.x), 0.55f);
  }
  EXPECT_LT(c.relativeVelocity.y, -3.f);  // it was falling at about 6 m/s

  auto& ground = probe("Ground");
  ASSERT_EQ(ground.collisions.size(), 1u);
  // Seen from the ground, the object is the child that holds the collider, while the body is the
  // one on its parent.
  EXPECT_EQ(ground.collisions.front().gameObject.get(), &object("Crate/Shell"));
  EXPECT_EQ(ground.collisions.front().rigidbody, object("Crate").getComponentPtr<Rigidbody>());
  EXPECT_NEAR(ground.collisions.front().contacts.front().normal.y, -1.f, 1e-3f);
  // At rest on the ground, not through it.
  EXPECT_NEAR(object("Crate").position().y, 0.5f, 0.05f);
}

// ---------------------------------------------------------------- ray casts

struct RayCase {
  const char* name;
  glm::vec3 origin;
  // Need not be of unit length, and may be zero, which must find nothing.
  glm::vec3 direction;
  float maxDistance;
  bool hitTriggers;
  const char* expected;  // object path, "" for no hit
  // World units from the origin to the hit, whatever the length of direction. Not looked at when
  // no hit is expected.
  float distance;
};

class RaycastTest : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RaycastTest, FindsTheNearestHit) {
  // Along z from the origin, the near faces are Marker at 1.5, Wall at 4.5 and Far at 38. The
  // slab's top is at y = -99. Bus has a body but no collider of its own; its two child boxes span
  // z from 1.5 to 2.5 and from -2.5 to -1.5.
  load(R"([
    {"name": "Marker", "position": [0, 0, 2], "components": [{"type": "BoxCollider", "isTrigger": true}]},
    {"name": "Wall", "position": [0, 0, 5], "components": [{"type": "BoxCollider", "size": [4, 4, 1]}]},
    {"name": "Far", "position": [0, 0, 40], "components": [{"type": "SphereCollider", "radius": 2}]},
    {"name": "Slab", "position": [0, -100, 0], "components": [{"type": "BoxCollider", "size": [4000, 2, 4000]}]},
    {"name": "Bus", "position": [10, 0, 0], "components": [{"type": "Rigidbody", "isKinematic": true}],
     "children": [{"name": "Front", "position": [0, 0, 2], "components": [{"type": "BoxCollider"}]},
                  {"name": "Back", "position": [0, 0, -2], "components": [{"type": "BoxCollider"}]}]}
  ])");
  physics.settings().queriesHitTriggers = GetParam().hitTriggers;
  const RayCase& c = GetParam();
  RaycastHit hit;
  const bool found = physics.raycast(c.origin, c.direction, hit, c.maxDistance);
  if (std::string(c.expected).empty()) {
    EXPECT_FALSE(found) << (hit.collider ? hit.collider->object().path() : "");
    return;
  }
  ASSERT_TRUE(found);
  // For a compound body the hit names the child with the collider, not the parent with the
  // Rigidbody.
  EXPECT_EQ(hit.object.get(), &object(c.expected));
  EXPECT_EQ(&hit.collider->object(), &object(c.expected));
  EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  // Holds because each ray meets a box face squarely or runs through a sphere's centre; a slanting
  // ray would give a dot product above -1.
  EXPECT_NEAR(glm::dot(hit.normal, glm::normalize(c.direction)), -1.f, 1e-3f);
  // Normalising matters for the case with direction (0, 0, 3): the point is at z = 1.5, not at 3
  // times 1.5.
  EXPECT_NEAR(glm::distance(hit.point, c.origin + glm::normalize(c.direction) * c.distance), 0.f, 1e-3f);
}

constexpr float kInf = std::numeric_limits<float>::infinity();
// The distances follow from the layout: Far gives 40 - 2 - 20 = 18, Back gives 10 - 2.5 = 7.5, and
// the slab gives 99 - 98 = 1. The short ray ends at 4, half a unit before the wall.
INSTANTIATE_TEST_SUITE_P(
    Rays, RaycastTest,
    ::testing::Values(RayCase{"ThroughTheTrigger", {0, 0, 0}, {0, 0, 1}, kInf, false, "Wall", 4.5f},
                      RayCase{"TriggerCountsWhenAsked", {0, 0, 0}, {0, 0, 3}, kInf, true, "Marker", 1.5f},
                      RayCase{"ShortRayStopsShort", {0, 0, 0}, {0, 0, 1}, 4.f, false, "", 0.f},
                      RayCase{"IntoEmptySpace", {0, 0, 0}, {0, 0, -1}, kInf, false, "", 0.f},
                      RayCase{"FarBeyondTheWall", {0, 0, 20}, {0, 0, 1}, kInf, false, "Far", 18.f},
                      RayCase{"PartOfABody", {10, 0, -10}, {0, 0, 1}, kInf, false, "Bus/Back", 7.5f},
                      RayCase{
                          "PartOfABodyFromAhead", {10, 0, 10}, {0, 0, -1}, kInf, false, "Bus/Front", 7.5f},
                      RayCase{"OntoALargeSlab", {1300, -98, 700}, {0, -1, 0}, kInf, false, "Slab", 1.f},
                      RayCase{"NoDirection", {0, 0, 0}, {0, 0, 0}, kInf, false, "", 0.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DeactivatedObjectsLeaveTheWorldAtOnce) {
  load(R"([{"name": "Wall", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]}])");
  RaycastHit hit;
  EXPECT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, hit));  // before any step
  object("Wall").setActive(false);
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, hit));
  object("Wall").setActive(true);
  EXPECT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, hit));
  // The object stays active here: switching off the collider alone must also hide it from queries.
  object("Wall").getComponentPtr<engine::Collider>()->setEnabled(false);
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, hit));
  // Moved by code: the ray finds it where it is now.
  object("Wall").getComponentPtr<engine::Collider>()->setEnabled(true);
  // The wall's near face is now at 8 - 0.5 = 7.5. The step comes before the cast, so this checks
  // the new place after a frame, not at once.
  object("Wall").setPosition({0, 0, 8});
  step();
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
}

TEST_F(PhysicsTest, DebugLinesShowCollidersAndRaysOnlyWhenAsked) {
  load(R"([{"name": "Wall", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]}])");
  RaycastHit hit;
  // Cast while drawing is off, and it must not be remembered: it would make the last count differ
  // by two instead of one.
  physics.raycast({0, 0, 0}, {0, 0, 1}, hit);
  EXPECT_TRUE(physics.debugLines().empty());
  physics.debugDraw = true;
  physics.raycast({0, 0, 0}, {0, 0, 1}, hit);
  // Kept as a copy so that its size can be compared after the step has changed the system's own
  // lines.
  const auto lines = physics.debugLines();
  EXPECT_GE(lines.size(), 13u);  // twelve box edges and the ray
  step();                        // a new frame forgets last frame's rays
  EXPECT_EQ(physics.debugLines().size(), lines.size() - 1);
}

}  // namespace
