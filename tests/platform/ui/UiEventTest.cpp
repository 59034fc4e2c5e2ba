/*
 * Checks that the clicks a Button takes from scene data call component methods by name, and that
 * bad bindings are reported. EventProbe notes each successful call with its object's path in
 * journal(), and the tests compare that list in order. The journal is shared by the whole program,
 * so the fixture empties it before each test. The runtime tests load a scene, run a Button's
 * handlers directly with no pointer input, and read the journal or the captured log. The load
 * tests expect a DataError that names the file, the JSON path and the reason.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TestComponents.h"
#include "TestNames.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiEvent.h"

namespace {

std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// A screen controller stand-in: records each call with its object's path.
class EventProbe : public engine::Behaviour {
 public:
  void Ping() { journal().push_back(object().path() + ":Ping"); }
  void Pick(int level) { journal().push_back(object().path() + ":Pick(" + std::to_string(level) + ")"); }
  void Boom() { throw std::runtime_error("the handler broke"); }
  static void describe(engine::TypeBuilder<EventProbe>& t) {
    // The order of these lines shows in the load error for an unknown method, which a case below
    // expects as "Ping(), Pick(int), Boom()".
    t.method("Ping", &EventProbe::Ping);
    t.method("Pick", &EventProbe::Pick);
    t.method("Boom", &EventProbe::Boom);
  }
};

std::string fixture(const std::string& name) {
  return std::string(BUSGAME_TEST_DIR) + "/fixtures/ui/" + name;
}

engine::Button& button(engine::World& w, const std::string& path) {
  engine::Ref<engine::Object> o = w.findPath(path);
  if (!o) throw std::runtime_error("no object " + path);
  return *o->getComponentPtr<engine::Button>();
}

class UiEventTest : public ::testing::Test {
 protected:
  void SetUp() override { journal().clear(); }
  engine::World world;
};

TEST_F(UiEventTest, BindingsFromSceneDataCallTheRegisteredMethods) {
  world.loadSceneNow(fixture("events.json"));
  button(world, "Panel/Play").runClickHandlers();
  EXPECT_EQ(journal(), (std::vector<std::string>{"Screen:Ping", "Screen:Pick(7)", "Panel/Probe:Pick(-2)"}));
}

TEST_F(UiEventTest, ACopyCallsIntoItselfButKeepsOutsideTargetsAndNoListeners) {
  world.loadSceneNow(fixture("events.json"));
  int heard = 0;
  button(world, "Panel/Play").onClick().addListener([&] { ++heard; });
  // Screen lies outside the copied Panel, so the copy still calls Screen, while Panel/Probe is
  // inside it and becomes Panel(Clone)/Probe. The lambda was added in code to the original's
  // event; heard stays 0 because a copy does not take such listeners along.
  engine::Object& copy = world.instantiate(*world.findPath("Panel"));
  copy.findChild("Play")->getComponentPtr<engine::Button>()->runClickHandlers();
  EXPECT_EQ(journal(),
            (std::vector<std::string>{"Screen:Ping", "Screen:Pick(7)", "Panel(Clone)/Probe:Pick(-2)"}));
  EXPECT_EQ(heard, 0);
  button(world, "Panel/Play").runClickHandlers();
  EXPECT_EQ(heard, 1);
}

TEST_F(UiEventTest, AFailingCallLogsOneLineAndTheOthersStillRun) {
  world.loadSceneFromText(R"({"objects": [
    {"name": "Probe", "components": [{"type": "EventProbe"}]},
    {"name": "B", "components": [{"type": "Button", "onClick": [
      {"target": "Probe", "component": "EventProbe", "method": "Boom"},
      {"target": "Probe", "component": "EventProbe", "method": "Ping"}]}]}]})",
                          "fixture.json");
  engine::log::Capture cap;
  // Boom comes first and throws, so Ping reaching the journal shows that the exception is caught
  // for each call and not around the whole list.
  button(world, "B").runClickHandlers();
  EXPECT_TRUE(cap.contains("EventProbe.Boom on 'Probe': the handler broke"));
  EXPECT_EQ(journal(), (std::vector<std::string>{"Probe:Ping"}));

  // Both calls aim at Probe, so once it is gone neither can run, and the click logs the missing
  // object and throws nothing. Journal and capture are emptied first, or the earlier Ping and log
  // line would still be there.
  world.destroy(*world.findPath("Probe"));
  world.step(1.f / 60);
  journal().clear();
  cap.clear();
  button(world, "B").runClickHandlers();
  EXPECT_TRUE(cap.contains("no object 'Probe'"));
  EXPECT_TRUE(journal().empty());
}

struct BadBinding {
  const char* onClick;
  const char* path;
  const char* message;
};

class UiEventLoadErrorTest : public ::testing::TestWithParam<BadBinding> {};

TEST_P(UiEventLoadErrorTest, NamesTheFileAndTheJsonPath) {
  const BadBinding& c = GetParam();
  // c.onClick goes in as raw JSON, so a case can also pass something that is not a list. Object 1
  // and component 0 are B and its Button, which fixes the path prefix checked below.
  std::string scene = std::string(R"({"objects": [{"name": "Probe", "components": [{"type": "EventProbe"}]},
    {"name": "B", "components": [{"type": "Button", "onClick": )") +
                      c.onClick + "}]}]}";
  engine::World world;
  try {
    world.loadSceneFromText(scene, "fixture.json");
    FAIL() << "loaded";
  } catch (const engine::DataError& e) {
    std::string what = e.what();
    // The closing ": " ends the path, so a case with "[0]" matches "onClick[0]: " but not
    // "onClick[0].arg: ".
    EXPECT_NE(what.find(std::string("fixture.json: $.objects[1].components[0].onClick") + c.path + ": "),
              std::string::npos)
        << what;
    EXPECT_NE(what.find(c.message), std::string::npos) << what;
  }
}

// The path points at the offending key where there is one, as "[0].arg" for 1.5. It stops at the
// call, "[0]", when a key is missing, and is empty when onClick itself has the wrong shape.
INSTANTIATE_TEST_SUITE_P(
    Bindings, UiEventLoadErrorTest,
    ::testing::Values(
        BadBinding{R"([{"target": "Probe", "component": "EventProbe", "method": "Nope"}])", "[0].method",
                   "EventProbe has no method 'Nope' (it has: Ping(), Pick(int), Boom())"},
        BadBinding{R"([{"target": "Probe", "component": "EventProbe", "method": "Ping", "arg": 1}])",
                   "[0].arg", "EventProbe.Ping takes no argument"},
        BadBinding{R"([{"target": "Probe", "component": "EventProbe", "method": "Pick"}])", "[0]",
                   "EventProbe.Pick takes an int"},
        BadBinding{R"([{"target": "Probe", "component": "EventProbe", "method": "Pick", "arg": 1.5}])",
                   "[0].arg", "expected a whole number"},
        BadBinding{R"([{"target": "Probe", "component": "Nobody", "method": "Ping"}])", "[0].component",
                   "unknown component type 'Nobody'"},
        BadBinding{R"([{"target": "Nowhere", "component": "EventProbe", "method": "Ping"}])", "[0].target",
                   "no object at path 'Nowhere'"},
        BadBinding{R"([{"target": "B", "component": "EventProbe", "method": "Ping"}])", "[0].target",
                   "object 'B' has no EventProbe"},
        BadBinding{R"([{"target": "Probe", "component": "EventProbe", "method": "Ping", "when": 1}])",
                   "[0].when", "unknown key 'when'"},
        BadBinding{R"([{"component": "EventProbe", "method": "Ping"}])", "[0]", "a call needs \"target\""},
        BadBinding{R"({"target": "Probe", "component": "EventProbe", "method": "Ping"})", "",
                   "expected a list of calls"}),
    [](const ::testing::TestParamInfo<BadBinding>& info) {
      return testnames::readable(info.param.message, info.index);
    });

TEST(UiEventFileErrorTest, AnUnknownMethodInAFileNamesThatFile) {
  engine::World world;
  try {
    world.loadSceneNow(fixture("bad_method.json"));
    FAIL() << "loaded";
  } catch (const engine::DataError& e) {
    std::string what = e.what();
    EXPECT_NE(
        what.find("bad_method.json: $.objects[1].components[1].onClick[0].method: EventProbe has no method "
                  "'Nope'"),
        std::string::npos)
        << what;
  }
  // A failed load leaves no scene active, not a scene that merely lacks the bad call.
  EXPECT_EQ(world.activeScene(), nullptr);
}

}  // namespace

TEST_COMPONENT(EventProbe, "EventProbe", EventProbe::describe)
