/*
 * Runs short command scripts against a world of fixture scenes and checks the status, message and
 * exit code they end with. The fixture alternates a poll of the runner with a step of the world,
 * so a script's commands act between frames. The scripts reach a probe component by its registered
 * name; it writes what it did to the preferences and the log, where the script's own expectations
 * read it back. Texts with bad lines are refused on loading, before any polling.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "app/ScriptRunner.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/UiSystem.h"

namespace scripttest {

// What the fixture scenes give the scripts to act on.
class ScriptProbe : public engine::Behaviour {
 public:
  int count = 0;
  void Bump() { Add(1); }
  // Stores the new count under ProbeCount so that expect-int can read it. The stored number
  // outlives a scene load, while count belongs to this one component.
  void Add(int n) {
    count += n;
    engine::Prefs::setInt("ProbeCount", count);
    engine::log::info("probe count " + std::to_string(count));
  }
  // SpaceDown rises on the frame the key goes down, SpaceHeld on each frame it is held: a hold of
  // 0.25 s at 60 frames a second gives 1 and 15.
  void update() override {
    if (world().input().keyDown("space"))
      engine::Prefs::setInt("SpaceDown", engine::Prefs::getInt("SpaceDown") + 1);
    if (world().input().key("space"))
      engine::Prefs::setInt("SpaceHeld", engine::Prefs::getInt("SpaceHeld") + 1);
  }
};

// The call and invoke commands find methods by the names given here; a name left out is refused
// when the script loads, as Jump is below.
void describe(engine::TypeBuilder<ScriptProbe>& t) {
  t.field("count", &ScriptProbe::count);
  t.method("Bump", &ScriptProbe::Bump);
  t.method("Add", &ScriptProbe::Add);
}

}  // namespace scripttest

TEST_COMPONENT(scripttest::ScriptProbe, "ScriptProbe", scripttest::describe)

namespace {

using Status = app::ScriptRunner::Status;
constexpr float kDt = 1.f / 60.f;

engine::World::Settings fixtureSettings() {
  engine::World::Settings s;
  s.assetRoot = std::string(BUSGAME_TEST_DIR) + "/fixtures";
  return s;
}

class ScriptRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // In memory, each test starts from an empty store, so a key that was not set reads 0 and no
    // file is left behind.
    engine::Prefs::openInMemory();
    engine::BuildList list;
    list.scenes = {{"ProbeScene", "scenes/script_probe.json"},
                   {"OtherScene", "scenes/script_other.json"},
                   {"ButtonScene", "scenes/script_buttons.json"},
                   {"BusScene", "scenes/script_bus.json"}};
    world.setBuildList(list);
    world.addSystem(std::make_unique<engine::PhysicsSystem>());
    world.addSystem(std::make_unique<engine::UiSystem>()).setScreenSize(1920, 1080);
    world.loadSceneNow("ProbeScene");
  }
  void TearDown() override { engine::Prefs::close(); }

  // Polls and steps like the app until the script ends (or a frame budget runs out).
  Status run(const std::string& text, int maxFrames = 600) {
    runner.loadText(text, "test.script");
    for (int i = 0; i < maxFrames; ++i) {
      // The poll comes before the step, and a script that has ended returns without a further
      // step. That is why the tests can expect exact frame counts, such as 30 for a wait of 0.5 s.
      Status s = runner.poll(kDt);
      if (s != Status::Running) return s;
      world.step(kDt);
    }
    return Status::Running;
  }

  // The order of these three matters: members are destroyed in reverse, so the runner goes before
  // the world it refers to, and the log capture outlasts both.
  engine::log::Capture quiet;
  engine::World world{fixtureSettings()};
  app::ScriptRunner runner{world};
};

TEST_F(ScriptRunnerTest, AScriptThatMeetsEveryExpectationPasses) {
  Status s = run(R"(# stored values
set-int Lives 3
expect-int Lives 3
set-float Volume 0.75
expect-float Volume 0.75005
expect-int NeverStored 0

# objects of the fixture scene
expect-active Panel false
expect-active Panel/Label false
expect-active Spawn true
expect-near Spawn Marker 0.6
call Controller ScriptProbe Bump
invoke ScriptProbe Add 4
expect-int ProbeCount 5
expect-log probe count 5
key space
expect-int SpaceDown 1
load OtherScene
expect-scene OtherScene
expect-active Root true
load scenes/script_probe.json
expect-scene ProbeScene
)");
  EXPECT_EQ(s, Status::Passed) << runner.message();
  EXPECT_EQ(runner.exitCode(), 0);
}

TEST_F(ScriptRunnerTest, FailuresAndErrorsStopAtTheirLine) {
  struct Case {
    const char* script;
    Status status;
    const char* message;
  };
  // Messages are matched as substrings. In the first script the blank line counts too, so the
  // failing line is number 3, and the fourth line, which would pass, must not be reached.
  const Case cases[] = {
      {"set-int A 3\n\nexpect-int A 4\nexpect-int A 3", Status::Failed,
       "script test.script:3: expect-int A 4: found 3"},
      {"set-float F 1.5\nexpect-float F 1.501", Status::Failed,
       "test.script:2: expect-float F 1.501: found 1.5"},
      {"expect-active Panel true", Status::Failed, "it is inactive"},
      {"expect-active Panel/Label true", Status::Failed, "its own flag is on; 'Panel' is inactive"},
      {"expect-active Nowhere true", Status::Failed, "no object at 'Nowhere'"},
      {"expect-scene OtherScene", Status::Failed, "the loaded scene is 'ProbeScene'"},
      {"expect-near Spawn Marker 0.4", Status::Failed, "they are 0.5 m apart"},
      {"expect-log never written", Status::Failed, "no log line since the script began contains it"},
      {"call Nowhere ScriptProbe Bump", Status::Failed, "no object at 'Nowhere'"},
      {"call Spawn ScriptProbe Bump", Status::Failed, "'Spawn' has no ScriptProbe"},
      {"load OtherScene\ninvoke ScriptProbe Bump", Status::Failed, "no live ScriptProbe"},
      {"screenshot out.png", Status::Failed, "no screenshot was taken"},
      {"place-bus Spawn", Status::Failed, "no live bus"},
      {"autopilot 5", Status::Failed, "no live bus"},
      {"load Missing", Status::Error, "test.script:1: load Missing: no scene named 'Missing'"},
      {"load scenes/malformed.json", Status::Error,
       "malformed.json: $.objects[1].position[1]: expected a number"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.script);
    // Some scripts leave another scene loaded, so each case starts from a fresh ProbeScene.
    world.loadSceneNow("ProbeScene");
    EXPECT_EQ(run(tc.script), tc.status);
    EXPECT_NE(runner.message().find(tc.message), std::string::npos) << runner.message();
    // Exit code 1 stands for Failed and 2 for Error, which tells an unmet expectation from a scene
    // that could not be loaded.
    EXPECT_EQ(runner.exitCode(), tc.status == Status::Failed ? 1 : 2);
  }
}

TEST_F(ScriptRunnerTest, BadLinesAreRefusedBeforeTheFirstFrame) {
  const std::pair<const char*, const char*> cases[] = {
      {"wait 1\njump Bus", "test.script:2: jump Bus: unknown command 'jump'"},
      {"wait", "missing SECONDS; usage: wait SECONDS"},
      {"wait 1 2", "too many arguments"},
      {"wait soon", "SECONDS must be a number, found 'soon'"},
      {"wait -1", "must be 0 or more"},
      {"frames 2.5", "N must be a whole number"},
      {"set-int Lives lots", "V must be a whole number"},
      {"expect-active Panel yes", "must be true or false"},
      {"key spacebar", "no key named 'spacebar'"},
      {"call Controller NoSuchType Bump", "no component type 'NoSuchType'"},
      {"call Controller ScriptProbe Jump", "ScriptProbe has no callable method 'Jump'"},
      {"invoke ScriptProbe Add", "ScriptProbe.Add takes a whole number"},
      {"invoke ScriptProbe Bump 3", "ScriptProbe.Bump takes no argument"},
      {"drive 2 0 1", "outside -1..1"},
      {"expect-speed 10 5", "MIN is above MAX"},
      {"autopilot 0", "SECONDS must be more than 0"},
      {"click \"Canvas/Play", "no closing \""},
      {"expect-text Title", "missing TEXT"},
      {"repeat 0\nend", "COUNT must be 1 or more"},
      {"frames 1\nend", "test.script:2: end: end without a repeat"},
      {"repeat 2\nrepeat 2\nend", "test.script:1: repeat 2: this repeat has no end"},
  };
  for (const auto& [script, message] : cases) {
    SCOPED_TRACE(script);
    try {
      runner.loadText(script, "test.script");
      ADD_FAILURE() << "accepted";
    } catch (const app::ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(world.time().frameCount, 0);
}

// At 60 frames a second, wait 0.5 takes 30 frames; frames 3 adds three and wait 0 none, giving 33.
// SPACE in capitals names the same key, which is released by the time the script ends.
TEST_F(ScriptRunnerTest, WaitsCountFrameTimeAndKeysAreHeldForTheirSeconds) {
  ASSERT_EQ(run("wait 0.5"), Status::Passed);
  EXPECT_EQ(world.time().frameCount, 30);
  ASSERT_EQ(run("frames 3\nwait 0"), Status::Passed);
  EXPECT_EQ(world.time().frameCount, 33);
  ASSERT_EQ(run("key SPACE 0.25\nexpect-int SpaceDown 1\nexpect-int SpaceHeld 15"), Status::Passed)
      << runner.message();
  EXPECT_FALSE(world.input().key("space"));
}

TEST_F(ScriptRunnerTest, RepeatBlocksRunTheirPassesNestedAndEachLineKeepsItsFrames) {
  // 3 outer passes of (2 inner passes of two frames, the invoke's own included, then one): 15 frames.
  ASSERT_EQ(run(R"(set-int N 0
repeat 3
  repeat 2
    frames 1
    invoke ScriptProbe Add 1
  end
  frames 1
end
expect-int ProbeCount 6)"),
            Status::Passed)
      << runner.message();
  // set-int and expect-int cost no frame of their own, or the sum would pass 15.
  EXPECT_EQ(world.time().frameCount, 15);
  // A failure inside a block names its own line.
  EXPECT_EQ(run("repeat 5\n  frames 1\n  expect-int ProbeCount 7\n  invoke ScriptProbe Add 1\nend"),
            Status::Failed);
  // The world was not reloaded, so the count is still 6 from the first script and the first pass
  // fails before its invoke.
  EXPECT_NE(runner.message().find("test.script:3: expect-int ProbeCount 7: found 6"), std::string::npos)
      << runner.message();
}

TEST_F(ScriptRunnerTest, StoppingEarlyFailsAtTheCurrentLine) {
  runner.loadText("frames 1\nwait 10", "test.script");
  for (int i = 0; i < 5; ++i) {
    runner.poll(kDt);
    world.step(kDt);
  }
  runner.stop("stopped by --frames 5");
  EXPECT_EQ(runner.exitCode(), 1);
  EXPECT_NE(runner.message().find("test.script:2: wait 10: stopped by --frames 5"), std::string::npos)
      << runner.message();
}

// One command declares its parameters, the other takes whatever it is given. bump-twice 4 sets 8,
// and the second adds its three arguments, as the quoted pair is one: 11. The lambdas refer to a
// local that the runner outlives, so they must not be called after this body.
TEST_F(ScriptRunnerTest, GameCodeCanAddCommands) {
  int seen = 0;
  runner.addCommand("bump-twice",
                    {{app::ScriptRunner::integer("N")}, "test", [&](app::ScriptRunner::Call& call) {
                       seen = call.integer(0) * 2;
                       return app::ScriptRunner::Step::Done;
                     }});
  runner.addCommand("anything", [&](app::ScriptRunner::Call& call) {
    seen += static_cast<int>(call.count());
    return app::ScriptRunner::Step::Done;
  });
  EXPECT_EQ(run("bump-twice 4\nanything a \"b c\" d"), Status::Passed) << runner.message();
  EXPECT_EQ(seen, 11);
  EXPECT_NE(runner.describeCommands().find("bump-twice N"), std::string::npos);
}

// A click, a tap and a hold count one press each, reaching 3; the drag by 400 must not count as a
// press.
TEST_F(ScriptRunnerTest, ButtonsTextsAndTaps) {
  Status s = run(R"(load ButtonScene
expect-text Canvas/Title Hello bus
click Canvas/Play
expect-int ProbeCount 1
tap Canvas/Play
expect-int ProbeCount 2
hold Canvas/Play 0.25
expect-int ProbeCount 3
drag Canvas/Play 0 400 0.2
expect-int ProbeCount 3
)");
  EXPECT_EQ(s, Status::Passed) << runner.message();
  // The gestures took their seconds: 0.25 s held and 0.2 s dragged, at 60 frames a second.
  EXPECT_GE(world.time().frameCount, 15 + 12);

  const std::pair<const char*, const char*> failures[] = {
      {"load ButtonScene\nclick Canvas/Locked", "its Button is not interactable"},
      {"load ButtonScene\nclick Canvas/Title", "'Canvas/Title' has no Button"},
      {"load ButtonScene\nexpect-text Canvas/Title Goodbye", "it reads 'Hello bus'"},
      {"load ButtonScene\nset-int ProbeCount 0\ntap Canvas/Locked\nexpect-int ProbeCount 1", "found 0"},
  };
  // ProbeCount is still 3 in the store from the script above, which is why the locked tap sets it
  // to 0 first.
  for (const auto& [script, message] : failures) {
    SCOPED_TRACE(script);
    EXPECT_EQ(run(script), Status::Failed);
    EXPECT_NE(runner.message().find(message), std::string::npos) << runner.message();
  }
}

// The frames and the three drives come to 30 + 240 + 240 + 120 = 630, more than the default budget
// of 600, hence the 1200. A freshly loaded bus stands still, so the second script has to fail its
// speed check.
TEST_F(ScriptRunnerTest, TheBusIsPlacedDrivenAndTimed) {
  Status s = run(R"(load BusScene
frames 30
expect-speed -0.5 0.5
drive 1 0 4
expect-speed 5 65
drive -1 0 4
expect-speed -0.5 0.5
place-bus Spawn
expect-near PlayerCar(Clone) Spawn 0.01
expect-speed -0.1 0.1
drive 0.6 1 2
expect-speed 1 65
)",
                 1200);
  EXPECT_EQ(s, Status::Passed) << runner.message();
  EXPECT_EQ(run("load BusScene\nexpect-speed 20 30"), Status::Failed);
  EXPECT_NE(runner.message().find("the bus runs at 0.00 km/h"), std::string::npos) << runner.message();
}

}  // namespace
