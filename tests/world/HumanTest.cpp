// The pedestrian's Fire_On, both ways, and its removal after 5 s.

#include "WorldTestKit.h"
#include "platform/render/Animator.h"
#include "world/Human.h"
#include "world/TraficAI.h"

namespace {

using worldtest::WorldTest;

// Builds the scene objects for one walker and its path. The text starts with a comma because it
// continues a list of objects that load() has begun. Point A lies 30 units ahead on z, so a figure
// that keeps walking gains z during the test, and Alarm starts inactive so that Fire_On's effect
// can be seen switching on.
std::string walker(bool hasAnimator) {
  return std::string(R"(,
    {"name": "Walk", "children": [{"name": "A", "position": [0, 0, 30]}]},
    {"name": "Walker", "tag": "traffic", "components": [
      {"type": "CharacterController", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
      {"type": "TraficAI", "Points": "Walk", "wayPoints": 1, "speed": 1.3, "Human": true},
      {"type": "Animator", "animations": "pedestrian", "state": "walk"},
      {"type": "Human", "Fire_partical": "Walker/Alarm", "HasAnimator": )") +
         (hasAnimator ? "true" : "false") + R"(}],
     "children": [{"name": "LegL", "position": [-0.1, 0.9, 0]}, {"name": "LegR", "position": [0.1, 0.9, 0]},
                  {"name": "Body", "position": [0, 0.9, 0], "children": [{"name": "ArmL"}, {"name": "ArmR"}]},
                  {"name": "Alarm", "active": false}]})";
}

class HumanTest : public WorldTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HumanTest, FireOnShowsTheEffectPlaysIdleAndRemovesTheFigureAfterFiveSeconds) {
  const bool hasAnimator = GetParam();
  load(walker(hasAnimator));
  // Gets the figure walking first, so that the change of state below is due to Fire_On.
  frames(30);
  ASSERT_EQ(component<engine::Animator>("Walker").currentState(), "walk");
  component<Human>("Walker").Fire_On();
  EXPECT_TRUE(object("Walker/Alarm").activeSelf());
  // With an animator flag the figure waves ("Idle") and walks on; without,
  // it stops and plays idle_Ani.
  EXPECT_EQ(component<engine::Animator>("Walker").currentState(), hasAnimator ? "Idle" : "idle");
  EXPECT_EQ(component<TraficAI>("Walker").enabled(), hasAnimator);
  const float z = object("Walker").position().z;
  frames(60);
  // One comparison serves both cases: with the flag the figure must gain more than 0.5 in z,
  // without it it must not.
  EXPECT_EQ(object("Walker").position().z > z + 0.5f, hasAnimator);

  world.simulate(3.9f);  // 4.9 s after Fire_On
  EXPECT_TRUE(world.findPath("Walker"));
  // Reaches 5.1 s, just past the removal, while the check above found the figure still there at
  // 4.9 s. The removal applies to both values of the flag.
  world.simulate(0.2f);
  EXPECT_FALSE(world.findPath("Walker"));
}

INSTANTIATE_TEST_SUITE_P(Both, HumanTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "HasAnimator" : "NoAnimator"; });

}  // namespace
