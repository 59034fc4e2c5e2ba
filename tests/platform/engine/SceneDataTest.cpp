// Bad scene data is a load error naming the file and the JSON path, never a
// crash; a failed load leaves the running scene as it was.

#include <gtest/gtest.h>

#include "EngineTestKit.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"

namespace {

// Feeds broken scene texts to a World and checks the DataError each one raises, then loads a good
// scene and reads its fields back. Every BadScene row passes through the same parameterised test,
// which first loads a small good scene so that something is running when the bad load fails. A row
// passes when the message begins with the file name, contains the row's expected fragment, and the
// earlier object can still be found.
struct BadScene {
  const char* label;
  std::string text;
  std::string expected;  // a part of the message after "fixture.json: "
};

// The brackets become the value of "counter", inside five levels of the scene's own, so 70 here
// gives a depth of 75. The row expects the path "$" and not the counter's path: the depth has to
// be refused before any field is read.
std::string deepNesting(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i) s += "[";
  for (int i = 0; i < levels; ++i) s += "]";
  return R"({"objects": [{"name": "A", "components": [{"type": "TestRecorder", "counter": )" + s + "}]}]}";
}

class SceneDataErrors : public ::testing::TestWithParam<BadScene> {};

TEST_P(SceneDataErrors, NameFileAndJsonPath) {
  engine::World world(enginetest::fixtureSettings());
  world.loadSceneFromText(R"({"objects": [{"name": "Survivor"}]})", "good.json");
  try {
    world.loadSceneFromText(GetParam().text, "fixture.json");
    // FAIL returns from the test body, so the Survivor check at the end runs only after a
    // DataError was caught.
    FAIL() << "no error for " << GetParam().label;
  } catch (const engine::DataError& e) {
    std::string what = e.what();
    // rfind with position 0 can match only at index 0, which makes this a test for a prefix.
    EXPECT_EQ(what.rfind("fixture.json: ", 0), 0u) << what;
    EXPECT_NE(what.find(GetParam().expected), std::string::npos) << what;
  }
  EXPECT_TRUE(world.find("Survivor"));
}

// The numeric rows sit just past different limits. 4294967296 is 2^32, too large for any 32-bit
// integer. 1e300 fits a double but not a float, so it parses and fails at position[1]; 1e999
// overflows the double too, so the parser refuses it and the path is only "$".
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneDataErrors,
    ::testing::Values(
        BadScene{"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                 "$.objects[0].components[0].type: unknown component type 'Nope'"},
        BadScene{"unknown field",
                 R"({"objects": [{"name": "A", "components": [{"type": "TestRecorder", "cnt": 1}]}]})",
                 "$.objects[0].components[0].cnt: TestRecorder has no field 'cnt'"},
        BadScene{"wrong value type",
                 R"({"objects": [{"name": "A", "components": [{"type": "TestRecorder", "counter": "x"}]}]})",
                 "$.objects[0].components[0].counter: expected a whole number"},
        BadScene{
            "out of range int",
            R"({"objects": [{"name": "A", "components": [{"type": "TestRecorder", "counter": 4294967296}]}]})",
            "counter: number out of the 32-bit range"},
        BadScene{
            "dangling path",
            R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "TestRecorder", "other": "A/C"}]}]}]})",
            "$.objects[0].children[0].components[0].other: no object at path 'A/C'"},
        BadScene{
            "missing template",
            R"({"objects": [{"name": "A", "components": [{"type": "TestRecorder", "other": {"template": "templates/none.json"}}]}]})",
            "$.objects[0].components[0].other.template: in template 'templates/none.json'"},
        BadScene{"template path escaping the assets", R"({"objects": [{"template": "../secret.json"}]})",
                 "$.objects[0].template: in template '../secret.json'"},
        BadScene{"huge position", R"({"objects": [{"name": "A", "position": [0, 1e300, 0]}]})",
                 "$.objects[0].position[1]: number is not finite"},
        BadScene{"overflowing number", R"({"objects": [{"name": "A", "position": [0, 1e999, 0]}]})",
                 "$: bad JSON value: number overflow"},
        BadScene{"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})",
                 "$.objects[0].colour: unknown key 'colour'"},
        BadScene{"object without name", R"({"objects": [{"tag": "x"}]})",
                 "$.objects[0]: an object needs a \"name\""},
        BadScene{"malformed JSON", "{\"objects\": [\n {\"name\": \"A\",, }]}", "$: malformed JSON (line 2"},
        BadScene{"nesting deeper than 64", deepNesting(70), "$: nesting deeper than 64 levels"}),
    [](const ::testing::TestParamInfo<BadScene>& info) {
      // Test names may hold only letters, digits and underscores and must be unique, so "out of
      // range int" becomes out_of_range_int. Two labels that differ only in punctuation would
      // clash.
      std::string n = info.param.label;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(SceneData, FieldsOfEveryKindLoad) {
  engine::World world(enginetest::fixtureSettings());
  world.loadSceneFromText(R"({"objects": [
    {"name": "A", "tag": "Player", "position": [1, 2, 3], "scale": 2,
     "components": [{"type": "TestRecorder", "counter": -7, "other": "A/B"}],
     "children": [{"name": "B", "active": false}]},
    {"template": "templates/bus.json", "name": "Placed", "position": [9, 0, 0]}
  ]})",
                          "fixture.json");
  engine::Object& a = *world.findPath("A");
  auto* rec = a.getComponentPtr<enginetest::Recorder>();
  EXPECT_EQ(rec->counter, -7);
  // "A/B" names a child that is inactive and stands later in the text, yet the reference resolves
  // to it.
  EXPECT_EQ(rec->other.get(), a.child(0).get());
  EXPECT_EQ(a.localScale(), glm::vec3(2.f));
  EXPECT_TRUE(a.compareTag("Player"));
  engine::Object& placed = *world.find("Placed");
  EXPECT_EQ(placed.position(), glm::vec3(9, 0, 0));
  // The reference stored in the template must point at the placed object's own child.
  EXPECT_EQ(placed.getComponentPtr<enginetest::Recorder>()->other.get(), placed.child(0).get());
}

}  // namespace
