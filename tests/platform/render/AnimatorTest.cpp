// The animator: named pose clips blended in time on the parts of an object,
// looping or holding, switched by name; and the errors of a bad clip file.

#include <gtest/gtest.h>

#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/render/AnimationSet.h"
#include "platform/render/Animator.h"

namespace {

// Poses are keyed by part path: a bare array is a rotation in degrees, the object form here gives
// an offset from the scene's position. "down" says nothing of Body and "rest" nothing of any part,
// so those parts go back to where the scene put them. A key is a time in seconds and a pose name.
// "wave" ends on the pose it starts with, so its two-second round closes without a jump.
const char* kClips = R"({
  "poses": {
    "up": {"Body/Arm": [0, 0, 90], "Body": {"position": [0, 1, 0]}},
    "down": {"Body/Arm": [0, 0, -90]},
    "rest": {}},
  "states": {
    "wave": {"loop": true, "keys": [[0, "up"], [1, "down"], [2, "up"]]},
    "drop": {"loop": false, "keys": [[0, "up"], [1, "rest"]]}}})";

class AnimatorTest : public ::testing::Test {
 protected:
  // The set and the entry state are filled in after addComponent but before any step, because the
  // first step is what plays the entry state. A test therefore has to step the world before it
  // reads a pose.
  void SetUp() override {
    auto set = engine::AnimationSet::fromText("test_clips", kClips, "animations/test_clips.json");
    world.loadSceneFromText(R"({"objects": [{"name": "Figure", "children": [
        {"name": "Body", "position": [0, 2, 0], "children": [{"name": "Arm", "position": [0.5, 0, 0]}]}]}]})",
                            "fixture.json");
    figure = &*world.findPath("Figure");
    animator = figure->addComponent<engine::Animator>();
    animator->animations = set;
    animator->state = "wave";
  }
  // Local roll, the turn about z in degrees, which is the only axis the clips turn the arm on.
  float armRoll() { return glm::degrees(glm::roll(figure->findChild("Body/Arm")->localRotation())); }
  float bodyHeight() { return figure->findChild("Body")->localPosition().y; }

  engine::World world;
  engine::Object* figure = nullptr;
  engine::Animator* animator = nullptr;
  engine::log::Capture log{true};
};

TEST_F(AnimatorTest, BlendsBetweenKeysAndLoops) {
  world.step(0.f);  // the start step plays the entry state
  EXPECT_EQ(animator->currentState(), "wave");
  EXPECT_NEAR(armRoll(), 90.f, 1e-3f);
  EXPECT_NEAR(bodyHeight(), 3.f, 1e-5f);  // the scene's 2 plus the pose's offset
  world.step(0.5f);
  // Halfway from "up" to "down": the roll is midway between 90 and -90, and Body's offset has
  // shrunk from 1 to 0.5, giving 2 + 0.5.
  EXPECT_NEAR(armRoll(), 0.f, 1e-3f);
  EXPECT_NEAR(bodyHeight(), 2.5f, 1e-5f);
  world.step(0.5f);
  EXPECT_NEAR(armRoll(), -90.f, 1e-3f);
  EXPECT_NEAR(bodyHeight(), 2.f, 1e-5f);  // a part the pose leaves alone is where the scene put it
  world.step(1.25f);                      // 2.25 s: round again, a quarter into the first blend
  // The steps add up to 2.25 s, which is 0.25 s into the second round: 90 - 0.25 * 180 = 45.
  EXPECT_NEAR(armRoll(), 45.f, 1e-3f);
}

TEST_F(AnimatorTest, PlaySwitchesAtOnceAndANonLoopingStateHoldsItsLastKey) {
  world.step(0.3f);
  animator->Play("drop");
  EXPECT_EQ(animator->currentState(), "drop");
  // No step runs between Play and this check, so Play itself has to put the new state's first pose
  // on the parts.
  EXPECT_NEAR(armRoll(), 90.f, 1e-3f);  // from its first key
  // Five whole lengths of the one-second state. If it looped, the time would wrap to 0 and the arm
  // would be back at 90 degrees; holding the last key leaves it at "rest", with roll 0 and height
  // 2.
  world.step(5.f);
  EXPECT_NEAR(armRoll(), 0.f, 1e-3f);
  EXPECT_NEAR(bodyHeight(), 2.f, 1e-5f);

  // A name the set does not have leaves the current state playing and logs a warning that names
  // both the object and the set.
  animator->Play("dance");
  EXPECT_EQ(animator->currentState(), "drop");
  EXPECT_TRUE(
      log.contains("warning: Animator on 'Figure': no state \"dance\" in animation set 'test_clips'"));
}

TEST(AnimationSetErrors, NameTheFileAndWhatIsWrong) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Each text is paired with a piece of the message it must produce, in several cases with the
  // JSON path down to the faulty element. The largest float is about 3.4e38, so 1e39, -4e38 and
  // 1e300 are all valid JSON numbers that fit a double but not a float.
  const Case cases[] = {
      {"[1, 2]", "expected an object"},
      {R"({"states": {}})", "at least one"},
      {R"({"poses": {"a": {}}, "states": {"s": {"keys": [[0, "b"]]}}})",
       "$.states.s.keys[0][1]: no pose named 'b'"},
      {R"({"poses": {"a": {}}, "states": {"s": {"keys": [[1, "a"], [0.5, "a"]]}}})", "keys must run forward"},
      {R"({"poses": {"a": {"Arm": [1, 2]}}, "states": {"s": {"keys": [[0, "a"]]}}})",
       "$.poses.a.Arm: expected an array of 3"},
      {R"({"poses": {"a": {"Arm": {"spin": [1, 2, 3]}}}, "states": {"s": {"keys": [[0, "a"]]}}})",
       "unknown key 'spin'"},
      {"not json", "not valid JSON"},
      // Beyond float range: would be infinity, then a NaN pose.
      {R"({"poses": {"a": {"Arm": [0, 1e39, 0]}}, "states": {"s": {"keys": [[0, "a"]]}}})",
       "$.poses.a.Arm[1]: expected a finite number within float range"},
      {R"({"poses": {"a": {"Arm": {"position": [-4e38, 0, 0]}}}, "states": {"s": {"keys": [[0, "a"]]}}})",
       "$.poses.a.Arm.position[0]: expected a finite number within float range"},
      {R"({"poses": {"a": {}}, "states": {"s": {"keys": [[0, "a"], [1e300, "a"]]}}})",
       "$.states.s.keys[1][0]: expected a finite number within float range"},
  };
  for (const Case& c : cases) {
    try {
      engine::AnimationSet::fromText("bad", c.text, "animations/bad.json");
      // Records the failure without leaving the loop, so the cases after it are still tried.
      ADD_FAILURE() << "loaded: " << c.text;
    } catch (const engine::DataError& e) {
      const std::string what = e.what();
      // rfind with position 0 can match only at the very start, so this demands that the message
      // begins with the file's path.
      EXPECT_EQ(what.rfind("animations/bad.json: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    }
  }
}

TEST(AnimationSetFiles, TheShippedSetsLoadAndTheirPartsExistOnTheFigures) {
  auto walker = engine::AnimationSet::findByName("pedestrian");
  ASSERT_TRUE(walker);
  // findState gives an index, with a negative one for a missing state. Both spellings of idle have
  // to be found.
  for (const char* state : {"walk", "idle", "Idle"}) EXPECT_GE(walker->findState(state), 0) << state;
  // Capturing starts before the load because no step follows: the check at the end sees just what
  // loading logs.
  engine::log::Capture log{true};
  engine::World::Settings settings;
  settings.assetRoot = std::string(BUSGAME_SOURCE_DIR) + "/assets";
  engine::World world(settings);
  world.loadSceneFromText(R"({"objects": [{"template": "templates/world/pedestrian.json"},
                                          {"template": "templates/world/swinging_sign.json"}]})",
                          "fixture.json");
  EXPECT_FALSE(log.contains("no part")) << "every part a pose names exists on the prefab";
}

}  // namespace
