// Template copies with overrides, and template references that load when
// first used: what a level file relies on.

#include <gtest/gtest.h>

#include "EngineTestKit.h"
#include "TestComponents.h"
#include "platform/engine/Fields.h"
#include "platform/engine/TemplateRef.h"

namespace {

using enginetest::Recorder;

// The object must carry a Recorder: the pointer is used unchecked, so a wrong path in a test
// crashes here instead of failing an expectation.
int counterOf(engine::Object& o) { return o.getComponentPtr<Recorder>()->counter; }

TEST(Prefab, OverridesSetFieldsOfTheCopyOnly) {
  // In prop.json the counters are 1 on the root, 2 on Body and 3 on Body/Tip, as the untouched
  // copy shows below. A key with a component, such as "Body/Tip/TestRecorder.counter", sets a
  // field of that component; one that ends in an object, such as "Body.position", sets a property
  // of the object itself. The pair gets no name here and keeps its template's, "Pair".
  engine::World world(enginetest::fixtureSettings());
  world.loadSceneFromText(R"({"objects": [
    {"name": "Target"},
    {"template": "templates/prop.json", "name": "Changed", "position": [5, 0, 0], "overrides": {
      "TestRecorder.counter": 10,
      "Body/Tip/TestRecorder.counter": 30,
      "Body/TestRecorder.other": "Target",
      "Body/TestRecorder.enabled": false,
      "Body.position": [0, 4, 0],
      "Body/Tip.tag": "changed",
      "Body.active": false}},
    {"template": "templates/prop.json", "name": "Plain"},
    {"template": "templates/prop_pair.json", "overrides": {"Right/Body/TestRecorder.counter": 21}}
  ]})",
                          "fixture.json");
  engine::Object& changed = *world.findPath("Changed");
  EXPECT_EQ(counterOf(changed), 10);
  engine::Object& body = *changed.findChild("Body");
  // No override names this counter, so it keeps the template's 2 although other fields of the same
  // component were changed.
  EXPECT_EQ(counterOf(body), 2);
  EXPECT_FALSE(body.getComponentPtr<Recorder>()->enabled());
  // The text "Target" is a path in the scene, outside the copy, and becomes a reference to that
  // very object.
  EXPECT_EQ(body.getComponentPtr<Recorder>()->other.get(), world.findPath("Target").get());
  // findChild has reached Body although it is inactive, and Tip below it is found the same way.
  EXPECT_FALSE(body.activeSelf());
  EXPECT_EQ(body.localPosition(), glm::vec3(0, 4, 0));
  EXPECT_EQ(counterOf(*changed.findChild("Body/Tip")), 30);
  EXPECT_TRUE(changed.findChild("Body/Tip")->compareTag("changed"));

  // The template and other copies keep their own values.
  engine::Object& plain = *world.findPath("Plain");
  EXPECT_EQ(counterOf(plain), 1);
  EXPECT_EQ(counterOf(*plain.findChild("Body/Tip")), 3);
  EXPECT_TRUE(plain.findChild("Body")->activeSelf());
  EXPECT_EQ(plain.findChild("Body")->localPosition(), glm::vec3(0, 1, 0));

  // Overrides inside a template, and over a copy nested in one.
  engine::Object& pair = *world.findPath("Pair");
  // The 20 comes from an override inside prop_pair.json, laid over prop.json's 2. On the right the
  // scene's own override gives 21.
  EXPECT_EQ(counterOf(*pair.findChild("Left/Body")), 20);
  EXPECT_EQ(counterOf(*pair.findChild("Right/Body")), 21);
  // The shared template still holds 2 on the right: the scene's 21 went to its copy alone.
  EXPECT_EQ(counterOf(*world.loadTemplate("templates/prop_pair.json").findChild("Right/Body")), 2);
}

struct BadOverride {
  const char* label;
  std::string overrides;  // the value of "overrides" on a copy of templates/prop.json
  std::string expected;   // a part of the message after "fixture.json: "
};

// Named in test listings by label, not by bytes.
void PrintTo(const BadOverride& c, std::ostream* os) { *os << c.label; }

// Each case is a broken "overrides" value; loading the scene must fail and say where.
class PrefabOverrideErrors : public ::testing::TestWithParam<BadOverride> {};

TEST_P(PrefabOverrideErrors, NameFileAndJsonPath) {
  engine::World world(enginetest::fixtureSettings());
  // "Other" takes index 0, so the copy under test is $.objects[1] in the expected messages. The
  // override text goes in raw, which lets a case pass something that is not an object.
  std::string text = R"({"objects": [{"name": "Other"}, {"template": "templates/prop.json", "overrides": )" +
                     GetParam().overrides + "}]}";
  try {
    world.loadSceneFromText(text, "fixture.json");
    // FAIL() records the failure and returns; it does not throw, so the catch below is reached
    // only by a real load error.
    FAIL() << "no error for " << GetParam().label;
  } catch (const engine::DataError& e) {
    std::string what = e.what();
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the file name.
    EXPECT_EQ(what.rfind("fixture.json: ", 0), 0u) << what;
    EXPECT_NE(what.find(GetParam().expected), std::string::npos) << what;
  }
}

// Some rows expect the whole path from "$" on, others only the part from the key, since the text
// is searched for anywhere in the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefabOverrideErrors,
    ::testing::Values(
        BadOverride{"not an object", "[1]", "$.objects[1].overrides: expected an object"},
        BadOverride{"key without a dot", R"({"Body": 1})",
                    R"($.objects[1].overrides["Body"]: an override key is "[Child/Path/]Component.field")"},
        BadOverride{"unknown child", R"({"Bdy/TestRecorder.counter": 1})",
                    R"($.objects[1].overrides["Bdy/TestRecorder.counter"]: 'Prop' has no child 'Bdy')"},
        BadOverride{"component the object lacks", R"({"Body/MeshRenderer.material": "x"})",
                    R"(["Body/MeshRenderer.material"]: 'Body' has no MeshRenderer component)"},
        BadOverride{"neither component nor child", R"({"Body/Nothing.counter": 1})",
                    R"(["Body/Nothing.counter"]: 'Body' has no component or child named 'Nothing')"},
        BadOverride{"unknown field", R"({"Body/TestRecorder.count": 1})",
                    R"(["Body/TestRecorder.count"]: TestRecorder has no field 'count')"},
        BadOverride{"wrong value type", R"({"TestRecorder.counter": "x"})",
                    R"($.objects[1].overrides["TestRecorder.counter"]: expected a whole number)"},
        BadOverride{"unknown object property", R"({"Body.colour": 1})",
                    R"(["Body.colour"]: an object has no property 'colour')"},
        BadOverride{"bad position", R"({"Body.position": [1, 2]})",
                    R"(["Body.position"]: expected an array of 3 numbers)"},
        BadOverride{"dangling object path", R"({"Body/TestRecorder.other": "Nowhere"})",
                    R"(["Body/TestRecorder.other"]: no object at path 'Nowhere')"}),
    [](const ::testing::TestParamInfo<BadOverride>& info) {
      std::string n = info.param.label;
      // GoogleTest takes only letters, digits and underscores in these names: "key without a dot"
      // becomes "key_without_a_dot". Labels must still differ after that, because duplicate names
      // are refused.
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(Prefab, OverridesNeedATemplate) {
  engine::World world(enginetest::fixtureSettings());
  // The inner try checks the message and then throws the error on, so that EXPECT_THROW can check
  // its type. A load that succeeds fails the test there.
  EXPECT_THROW(
      try {
        world.loadSceneFromText(R"({"objects": [{"name": "A", "overrides": {"TestRecorder.counter": 1}}]})",
                                "fixture.json");
      } catch (const engine::DataError& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "fixture.json: $.objects[0].overrides: only an object made from a template"),
                  std::string::npos)
            << e.what();
        // Without this the error would end here and EXPECT_THROW would report that nothing was
        // thrown.
        throw;
      },
      engine::DataError);
}

// A component holding template references, as the gameplay scene holds its levels.
class TemplateList : public engine::Behaviour {
 public:
  std::vector<engine::TemplateRef> Items;
};

// The quoted name is the key that scene text uses for the list.
void describeTemplateList(engine::TypeBuilder<TemplateList>& t) { t.field("Items", &TemplateList::Items); }

}  // namespace

// Scene text names the component by the quoted string, "TestTemplateList", and not by the class
// name.
TEST_COMPONENT(TemplateList, "TestTemplateList", describeTemplateList)

namespace {

TEST(TemplateRef, LoadsOnFirstUseAndOnce) {
  engine::World world(enginetest::fixtureSettings());
  // A broken template listed is no fault until it is used.
  world.loadSceneFromText(R"({"objects": [{"name": "List", "components": [{"type": "TestTemplateList",
    "Items": [{"template": "templates/prop.json"}, {"template": "templates/broken.json"}, null]}]}]})",
                          "fixture.json");
  // A reference, not a copy, so the loads below happen in the scene's own list.
  auto& items = world.findPath("List")->getComponentPtr<TemplateList>()->Items;
  ASSERT_EQ(items.size(), 3u);
  // A null entry keeps its place in the list as an empty reference, which tests false.
  EXPECT_FALSE(items[2]);
  // The path can be read before the template is loaded.
  EXPECT_EQ(items[0].path(), "templates/prop.json");
  engine::Object& prop = *items[0];
  // Addresses are compared, not values: using the reference again gives the same object, and
  // loadTemplate shares it too, so the world holds one prop.json.
  EXPECT_EQ(&prop, &items[0].get());
  EXPECT_EQ(&prop, &world.loadTemplate("templates/prop.json"));
  engine::Object& copy = world.instantiate(prop);
  EXPECT_EQ(counterOf(*copy.findChild("Body/Tip")), 3);
  try {
    // The scene loaded although this entry's template is broken; the fault comes out on first use.
    // Its message first names the place that holds the reference and then the place inside the
    // template file.
    items[1].get();
    FAIL() << "a broken template loaded";
  } catch (const engine::DataError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("fixture.json: $.objects[0].components[0].Items[1].template: in template "
                        "'templates/broken.json': templates/broken.json: $.object.components[0].counter: "
                        "expected a whole number"),
              std::string::npos)
        << what;
  }
}

struct BadRef {
  const char* label;
  // Raw JSON for the single entry of Items.
  std::string item;
  // Follows directly after "Items[0]" in the message, so it starts with ".template" for a bad path
  // and with ":" for an entry of the wrong shape.
  std::string expected;
};

void PrintTo(const BadRef& c, std::ostream* os) { *os << c.label; }

class TemplateRefErrors : public ::testing::TestWithParam<BadRef> {};

// Unlike a fault inside a template, these are found while the scene loads and before anything uses
// the reference: a missing file, a path outside the assets, or an entry that is not exactly one
// "template" key or null.
TEST_P(TemplateRefErrors, FailTheLoadOfTheNamingFile) {
  engine::World world(enginetest::fixtureSettings());
  std::string text =
      R"({"objects": [{"name": "List", "components": [{"type": "TestTemplateList", "Items": [)" +
      GetParam().item + "]}]}]}";
  try {
    world.loadSceneFromText(text, "fixture.json");
    FAIL() << "no error for " << GetParam().label;
  } catch (const engine::DataError& e) {
    EXPECT_NE(
        std::string(e.what()).find("fixture.json: $.objects[0].components[0].Items[0]" + GetParam().expected),
        std::string::npos)
        << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateRefErrors,
    ::testing::Values(BadRef{"missing file", R"({"template": "templates/none.json"})",
                             ".template: no template file 'templates/none.json'"},
                      BadRef{"path leaving the assets", R"({"template": "../prop.json"})",
                             ".template: '../prop.json': a template path must be relative"},
                      BadRef{"absolute path", R"({"template": "/etc/passwd"})", ".template: '/etc/passwd'"},
                      BadRef{"a path string", R"("templates/prop.json")",
                             ": expected {\"template\": \"path\"} or null"},
                      BadRef{"extra keys", R"({"template": "templates/prop.json", "x": 1})",
                             ": expected {\"template\": \"path\"} or null"}),
    [](const ::testing::TestParamInfo<BadRef>& info) {
      std::string n = info.param.label;
      // The cast matters: isalnum is undefined for a negative char, which a non-ASCII label could
      // hold.
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

}  // namespace
