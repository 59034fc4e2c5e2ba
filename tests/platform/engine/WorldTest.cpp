// The engine contract: lifecycle order, lookups, handles and the missing-
// reference boundary, destroys, timed calls, routines, time scale and scenes.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <stdexcept>
#include <vector>

#include "EngineTestKit.h"
#include "TestComponents.h"
#include "platform/engine/Log.h"
#include "platform/host/TaskModeScope.h"

using engine::Object;
using engine::Ref;
using engine::World;
using enginetest::journal;
using enginetest::Recorder;

namespace {

// Drives a World through scene loads, frames and destroys, and checks what ran and in which order.
// Components append entries such as "A:awake" to one shared journal; the fixture empties it before
// each test, and the tests compare positions in it. Most scenes are JSON text given to load, while
// tests of scene changes set a build list first and load by name or index. Small behaviours
// registered beside the tests let a scene text name them by type. Time moves only when a test
// calls step or simulate.
class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override { journal().clear(); }
  World world{enginetest::fixtureSettings()};

  // Takes just the JSON array of objects and wraps it in the scene object, so "[]" is a scene with
  // nothing in it. A second call in one test replaces the scene of the first.
  void load(const std::string& objects) {
    world.loadSceneFromText(R"({"objects": )" + objects + "}", "fixture.json");
  }
  // Gives the index of the first matching entry, so a smaller result means it ran earlier. A
  // missing entry gives npos, the largest size_t, which compares greater than any real index.
  std::size_t at(const std::string& entry) const {
    auto it = std::find(journal().begin(), journal().end(), entry);
    return it == journal().end() ? std::string::npos : static_cast<std::size_t>(it - journal().begin());
  }
  bool has(const std::string& entry) const { return at(entry) != std::string::npos; }
};

// A behaviour that copies a template in its creation step.
class Spawner : public engine::Behaviour {
 public:
  Ref<Object> prefab;
  Ref<Object> spawned;
  // The two journal entries bracket the copy: whatever the copy's own creation step writes must
  // land between them if it runs inside instantiate. The prefab is dereferenced here, so the scene
  // has to set it.
  void awake() override {
    journal().push_back("spawner:awake");
    spawned = Ref<Object>(&world().instantiate(*prefab, {5, 0, 0}, glm::quat(1, 0, 0, 0)));
    journal().push_back("spawner:after-copy");
  }
};
// Only prefab is described as a field that scene data can set; spawned is filled at run time.
void describeSpawner(engine::TypeBuilder<Spawner>& t) { t.field("prefab", &Spawner::prefab); }
TEST_COMPONENT(Spawner, "TestSpawner", describeSpawner)

TEST_F(WorldTest, SceneLoadRunsCreationStepsBeforeAnyStart) {
  load(R"([
    {"name": "A", "components": [{"type": "TestRecorder"}]},
    {"name": "Off", "active": false, "components": [{"type": "TestRecorder"}]},
    {"name": "Disabled", "components": [{"type": "TestRecorder", "enabled": false}]},
    {"name": "S", "components": [{"type": "TestSpawner", "prefab": {"template": "templates/bus.json"}}]}
  ])");
  // Object by object: creation step then enable hook; copies get theirs at the moment of copying.
  EXPECT_LT(at("A:awake"), at("A:enable"));
  // Together with the next check this pins the order spawner:awake, Bus(Clone):awake,
  // spawner:after-copy.
  EXPECT_LT(at("spawner:awake"), at("Bus(Clone):awake"));
  EXPECT_LT(at("Bus(Clone):awake"), at("spawner:after-copy"));
  // A disabled component on an active object still gets its creation step, but no enable hook. A
  // component on an inactive object gets neither.
  EXPECT_TRUE(has("Disabled:awake"));
  EXPECT_FALSE(has("Disabled:enable"));
  EXPECT_FALSE(has("Off:awake"));
  EXPECT_FALSE(has("A:start"));

  // Loading runs no start; the first frame does, once all creation steps of the load are over. S
  // is the last object in the scene, so the awake of its copy serves as the last one to compare
  // with.
  world.step(1.f / 60);
  std::size_t lastAwake = at("Bus(Clone):awake");
  EXPECT_GT(at("A:start"), lastAwake);
  EXPECT_GT(at("Bus(Clone):start"), lastAwake);
  EXPECT_FALSE(has("Disabled:start"));

  // The inactive object gets both steps when first activated; the disabled one its start when enabled.
  world.findPath("Off")->setActive(true);
  world.findPath("Disabled")->getComponent<Recorder>()->setEnabled(true);
  world.step(1.f / 60);
  EXPECT_LT(at("Off:awake"), at("Off:start"));
  EXPECT_TRUE(has("Disabled:start"));
  // Two frames have run by now, so a start repeated on each frame would count 2.
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "A:start"), 1);
}

TEST_F(WorldTest, RepeatedActivationOrEnablingRunsNoHookTwice) {
  load(R"([{"name": "A", "components": [{"type": "TestRecorder"}]}])");
  Object& a = *world.findPath("A");
  auto* r = a.getComponentPtr<Recorder>();
  // The object is already active and the component enabled after the load, so both calls change
  // nothing and must not add an enable entry.
  a.setActive(true);
  r->setEnabled(true);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "A:enable"), 1);
  a.setActive(false);
  a.setActive(false);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "A:disable"), 1);
  // A real change from inactive to active runs the enable hook again, for a total of 2, while
  // awake and start stay at one each. No frame has run before this, so the single start comes from
  // the step below.
  a.setActive(true);
  world.step(1.f / 60);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "A:awake"), 1);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "A:start"), 1);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "A:enable"), 2);
}

TEST_F(WorldTest, LookupsByNameAndTagSkipInactiveButPathsDoNot) {
  load(R"([
    {"name": "Root", "children": [
      {"name": "Hidden", "tag": "PlayerPos", "active": false, "children": [{"name": "Leaf"}]},
      {"name": "Shown", "tag": "PlayerPos"}
    ]}
  ])");
  EXPECT_FALSE(world.find("Hidden"));
  // Leaf is not switched off itself; it is skipped because its parent is inactive.
  EXPECT_FALSE(world.find("Leaf"));
  EXPECT_EQ(world.findWithTag("PlayerPos")->name(), "Shown");
  EXPECT_EQ(world.findAllWithTag("PlayerPos").size(), 1u);
  EXPECT_EQ(world.findPath("Root/Hidden/Leaf")->name(), "Leaf");
  Object& root = *world.findPath("Root");
  EXPECT_EQ(root.child(0)->name(), "Hidden");
  // An index past the last child gives an empty reference and does not fail.
  EXPECT_FALSE(root.child(7));
  // The path is relative to the object asked, so it leaves out "Root".
  EXPECT_EQ(root.findChild("Hidden/Leaf")->name(), "Leaf");
}

TEST_F(WorldTest, DestroyedTargetsReadNullAndEndOnlyTheStepThatUsesThem) {
  load(R"([
    {"name": "A", "components": [{"type": "TestRecorder", "other": "B"}]},
    {"name": "B"}
  ])");
  Object& b = *world.findPath("B");
  Ref<Object> ref(&b);
  // destroy only marks the object. It can be found until the step below ends the frame, and from
  // then on every Ref to it reads as null.
  world.destroy(b);
  // Still there until the end of the frame.
  EXPECT_TRUE(world.find("B"));
  world.step(1.f / 60);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(world.find("B"));

  engine::log::Capture log;
  auto* rec = world.findPath("A")->getComponentPtr<Recorder>();
  // Both calls have no delay and come due in the same frame. The first one uses the destroyed B
  // and is cut short with one logged error; Ping must still run after it.
  rec->invoke("UseOther", 0.f);
  rec->invoke("Ping", 0.f);
  world.step(1.f / 60);
  EXPECT_FALSE(has("A:used"));
  EXPECT_TRUE(has("A:Ping"));  // the next step ran
  ASSERT_EQ(log.count("error: "), 1u);
  EXPECT_TRUE(log.contains("TestRecorder.UseOther on 'A': missing reference"));
}

TEST_F(WorldTest, TimedCallsSurviveLaterEventsButNotTheirScene) {
  // Scenes are looked up by name or index in this list, so it must be set before the first
  // loadSceneNow.
  world.setBuildList(engine::BuildList::load(enginetest::fixtureDir() + "/build_list.json"));
  world.loadSceneNow("First");
  auto* rec = world.findPath("A")->getComponentPtr<Recorder>();
  rec->invoke("Ping", 0.5f);
  rec->setEnabled(false);  // a disabled behaviour still gets its timed calls
  world.simulate(0.4f);
  EXPECT_FALSE(has("A:Ping"));
  // 0.4 s and 0.2 s make 0.6 s, past the 0.5 s delay.
  world.simulate(0.2f);
  EXPECT_TRUE(has("A:Ping"));

  world.findPath("A")->getComponentPtr<Recorder>()->invoke("Ping", 1.f);
  // The earlier Ping left the same entry in the journal. Without the clear, the check after the
  // scene change would find that one.
  journal().clear();
  world.loadScene("Second");
  // Two seconds go well past the delay of 1 s, but the scene change at the end of the first frame
  // has already taken the call away with its object.
  world.simulate(2.f);
  EXPECT_FALSE(has("A:Ping"));
  EXPECT_EQ(world.sceneName(), "Second");
}

TEST_F(WorldTest, UnknownMethodNamesAreLoggedNotRun) {
  load(R"([{"name": "A", "components": [{"type": "TestRecorder"}]}])");
  engine::log::Capture log;
  // The name is checked inside invoke itself: the error is in the log before any frame has run.
  world.findPath("A")->getComponentPtr<Recorder>()->invoke("NoSuch", 0.f);
  EXPECT_TRUE(log.contains("has no method \"NoSuch\""));
}

class Counter : public engine::Behaviour {
 public:
  std::vector<long long> frames;
  std::vector<double> times;
  // Records the frame number and then waits, n times over, so the numbers follow each other
  // without gaps. It ends by itself one frame after the last entry.
  engine::Routine everyFrame(int n) {
    for (int i = 0; i < n; ++i) {
      frames.push_back(world().time().frameCount);
      co_await engine::nextFrame();
    }
  }
  // Has no end of its own and runs until the engine stops it with its object.
  engine::Routine everySeconds(float s) {
    for (;;) {
      times.push_back(world().time().time);
      co_await engine::waitSeconds(s);
    }
  }
};
TEST_COMPONENT(Counter, "TestCounter", nullptr)

TEST_F(WorldTest, RoutinesWaitFramesAndSecondsAndStopWithTheirObject) {
  load(R"([{"name": "A", "components": [{"type": "TestCounter"}]}])");
  // One frame runs before the routine starts, which is why the first recorded frame number is 1.
  world.step(1.f / 60);
  auto* c = world.findPath("A")->getComponentPtr<Counter>();
  c->startRoutine(c->everyFrame(3));
  ASSERT_EQ(c->frames.size(), 1u);  // the first step runs inside startRoutine
  c->startRoutine(c->everySeconds(0.5f));
  world.simulate(1.2f, 0.1f);  // 12 frames of 0.1 s
  EXPECT_EQ(c->frames, (std::vector<long long>{1, 2, 3}));
  // The first entry is made inside startRoutine and the others 0.5 s and 1.0 s later. The next
  // would be due 1.5 s after the start, beyond the 1.2 s simulated.
  ASSERT_EQ(c->times.size(), 3u);  // at 0.1, 0.6, 1.1
  EXPECT_NEAR(c->times[2] - c->times[0], 1.0, 1e-6);

  c->setEnabled(false);  // disabling the behaviour alone does not stop it
  world.simulate(0.5f, 0.1f);
  // Now 1.7 s have passed since the start, so the wait that ended at 1.5 s has added a fourth
  // entry although the behaviour is disabled.
  EXPECT_EQ(c->times.size(), 4u);
  // Switching the object off ends its routines, and switching it on again does not bring them
  // back. A living routine would have added entries at 2.0 s and 2.5 s during the next second.
  world.findPath("A")->setActive(false);
  world.findPath("A")->setActive(true);
  world.simulate(1.f, 0.1f);
  EXPECT_EQ(c->times.size(), 4u);
  EXPECT_EQ(world.scheduler().routineCount(), 0u);
}

TEST_F(WorldTest, TimeScaleStretchesGameTime) {
  load(R"([{"name": "A", "components": [{"type": "TestRecorder"}]}])");
  world.time().timeScale = 0.5f;
  world.findPath("A")->getComponentPtr<Recorder>()->invoke("Ping", 1.f);
  // simulate counts unscaled seconds. At half speed 1.9 s are 0.95 game seconds, short of the
  // delay of 1; the further 0.2 s bring it to 1.05. Each frame of 0.1 s then reports a deltaTime
  // of 0.05.
  world.simulate(1.9f, 0.1f);
  EXPECT_FALSE(has("A:Ping"));
  world.simulate(0.2f, 0.1f);
  EXPECT_TRUE(has("A:Ping"));
  EXPECT_NEAR(world.time().deltaTime, 0.05f, 1e-6);
}

TEST_F(WorldTest, DelayedDestroyCountsGameSeconds) {
  load(R"([{"name": "A"}])");
  Ref<Object> a = world.findPath("A");
  // The delay is 1 s: at 0.9 s the object is still there, at 1.1 s it is gone and the Ref reads
  // null.
  world.destroy(*a, 1.f);
  world.simulate(0.9f, 0.1f);
  EXPECT_TRUE(a);
  world.simulate(0.2f, 0.1f);
  EXPECT_FALSE(a);
}

TEST_F(WorldTest, ScenesLoadByNameAndIndexAndKeptObjectsSurvive) {
  world.setBuildList(engine::BuildList::load(enginetest::fixtureDir() + "/build_list.json"));
  world.loadSceneNow("First");
  EXPECT_EQ(world.sceneBuildIndex(), 0);
  Ref<Object> keeper = world.findPath("Keeper");
  world.dontDestroyOnLoad(*keeper);
  // Index 1 is "Second", the entry after "First" at 0. The kept object has to be marked before the
  // frame that carries out the change.
  world.loadScene(1);
  world.step(1.f / 60);
  EXPECT_EQ(world.sceneName(), "Second");
  EXPECT_TRUE(keeper);
  EXPECT_TRUE(world.find("Keeper"));
  EXPECT_TRUE(has("A:destroy"));
  EXPECT_FALSE(has("Keeper:destroy"));
  EXPECT_EQ(world.findWithTag("Second")->getComponentPtr<Recorder>()->counter, 2);

  // A name that is not in the build list leaves the scene running.
  engine::log::Capture log;
  // An unknown name raises no error to the caller; it is logged, and the running scene stays.
  world.loadScene("Nowhere");
  world.step(1.f / 60);
  EXPECT_EQ(world.sceneName(), "Second");
  EXPECT_TRUE(log.contains("no scene named 'Nowhere'"));
}

TEST_F(WorldTest, AChildMadeARootStaysInTheSceneOfItsFormerParent) {
  world.setBuildList(engine::BuildList::load(enginetest::fixtureDir() + "/build_list.json"));
  world.loadSceneNow("First");
  Ref<Object> keeper = world.findPath("Keeper");
  world.dontDestroyOnLoad(*keeper);
  // Each new child starts under a parent of a different kind, one kept across loads and one
  // belonging to the scene, so the two differ only in what they inherit.
  Ref<Object> kept(&world.createObject("KeptChild", keeper.get()));
  Ref<Object> local(&world.createObject("LocalChild", world.findPath("A").get()));
  // Detaching must not move the object to the active scene: it stays with the scene its parent
  // had, and that decides below whether it outlives the load.
  kept->setParent(nullptr, true);
  local->setParent(nullptr, true);
  EXPECT_EQ(kept->scene(), keeper->scene());
  EXPECT_EQ(local->scene(), world.activeScene());
  world.loadScene(1);
  world.step(1.f / 60);
  EXPECT_TRUE(kept) << "a root taken from a kept object is kept too";
  EXPECT_FALSE(local) << "a root taken from a scene object goes with the scene";
}

TEST_F(WorldTest, DestroyingNowWhileTheTreeIsWalkedFailsLoudlyAndSaysWhatToDo) {
  load(R"([{"name": "A", "children": [{"name": "B"}]}, {"name": "C"}])");
  Ref<Object> b = world.findPath("A/B");
  try {
    world.forEachObject([&](Object& o) {
      // The walk is at A when B, still ahead of it, would vanish from the tree. destroyImmediate
      // throws, and the exception leaves through forEachObject, so the walk has to be marked as
      // finished during unwinding.
      if (o.name() == "A") world.destroyImmediate(*b);
    });
    // ADD_FAILURE, unlike FAIL, does not return, so the checks after the catch still run.
    ADD_FAILURE() << "no error";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("'A/B'"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("use destroy()"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(b);
  // After the walk it is allowed again, and the walk's count is sound after the throw.
  world.destroyImmediate(*b);
  EXPECT_FALSE(b);
}

// The scene-loaded hook (the app's store checkpoint) runs between scenes: after the old scene's last
// hooks, before the new scene's first; a failed load does not run it, and a hook that throws is logged.
TEST_F(WorldTest, SceneLoadedHooksRunBetweenTheOldSceneAndTheNew) {
  // Loaded before the hooks are registered, so the count of calls covers only the loads that
  // follow.
  load(R"([{"name": "Old", "components": [{"type": "TestRecorder"}]}])");
  int calls = 0;
  world.onSceneLoaded([&](World& w) {
    ++calls;
    journal().push_back("hook");
    EXPECT_EQ(w.activeScene(), nullptr);
  });
  // A second hook fails after the first has run. The load must still go on to create "New", with
  // the failure written to the log.
  world.onSceneLoaded([](World&) { throw std::runtime_error("disk full"); });
  engine::log::Capture cap;
  load(R"([{"name": "New", "components": [{"type": "TestRecorder"}]}])");
  EXPECT_LT(at("Old:destroy"), at("hook"));
  EXPECT_LT(at("hook"), at("New:awake"));
  EXPECT_TRUE(cap.contains("scene-loaded hook: disk full"));
  // The text is valid JSON, but "objects" is not an array. The error comes before the old scene is
  // taken down, so the hook count stays at 1 and "New" is still there.
  EXPECT_THROW(world.loadSceneFromText("{\"objects\": 3}", "bad.json"), engine::DataError);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(world.findPath("New"));
}

TEST_F(WorldTest, SceneChangeTakesEffectAfterTheFrame) {
  world.setBuildList(engine::BuildList::load(enginetest::fixtureDir() + "/build_list.json"));
  world.loadSceneNow("First");
  // loadScene only notes the request, so name and objects are still those of "First" until a frame
  // has run. loadSceneNow above switches at once.
  world.loadScene("Second");
  EXPECT_EQ(world.sceneName(), "First");
  EXPECT_TRUE(world.find("A"));
  world.step(1.f / 60);
  EXPECT_EQ(world.sceneName(), "Second");
}

TEST_F(WorldTest, AsyncLoadReportsProgressAndWaitsForActivation) {
  world.setBuildList(engine::BuildList::load(enginetest::fixtureDir() + "/build_list.json"));
  world.loadSceneNow("First");
  auto op = world.loadSceneAsync("Second");
  // Has to be set before the next frame ends, or the scene would be activated as soon as it is
  // parsed.
  op->allowSceneActivation = false;
  // Parsing may run on another thread. Waiting for it here makes the progress after the step
  // certain instead of a matter of timing.
  op->waitUntilParsed();
  world.step(1.f / 60);
  // A parsed scene that may not be activated yet holds at 0.9, however many frames pass; 1 is
  // reported only after activation.
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  world.step(1.f / 60);
  EXPECT_EQ(world.sceneName(), "First");
  op->allowSceneActivation = true;
  world.step(1.f / 60);
  EXPECT_EQ(world.sceneName(), "Second");
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.f);
}

TEST_F(WorldTest, WithoutThreadsAnAsyncLoadIsParsedAtTheNextFrameAndActivatedAtItsEnd) {
  // Holds for the rest of the test: background work is queued as steps and run by the frame, not
  // by threads.
  hosttest::TaskModeScope mode(host::TaskMode::Steps);
  world.setBuildList(engine::BuildList::load(enginetest::fixtureDir() + "/build_list.json"));
  world.loadSceneNow("First");
  auto op = world.loadSceneAsync("Second");
  EXPECT_FLOAT_EQ(op->progress(), 0.f);
  EXPECT_EQ(host::Tasks::pendingSteps(), 1u) << "nothing is read before the frame";
  // A single frame both parses and activates the scene, since allowSceneActivation was left as it
  // was.
  world.step(1.f / 60);
  EXPECT_EQ(world.sceneName(), "Second");
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->error().empty()) << op->error();
}

TEST_F(WorldTest, CopiesAreNamedCloneAndKeepTheirOwnReferences) {
  load(R"([])");
  Object& prototype = world.loadTemplate("templates/bus.json");
  // The quarter turn about the y axis makes the child's world position differ from its local one,
  // so the detaching below has something to get wrong.
  Object& copy =
      world.instantiate(prototype, {7, 0, 0}, glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
  EXPECT_EQ(copy.name(), "Bus(Clone)");
  EXPECT_EQ(copy.position(), glm::vec3(7, 0, 0));
  auto* rec = copy.getComponentPtr<Recorder>();
  ASSERT_TRUE(rec->other);
  EXPECT_EQ(rec->other.get(), copy.child(0).get());  // remapped into the copy, not the template
  EXPECT_TRUE(prototype.isPrototype());
  EXPECT_FALSE(world.find("Bus"));  // template originals are never found

  // Moving the camera to the root keeps its world placement.
  Object& cam = *copy.child(0);
  glm::vec3 before = cam.position();
  // Called without its second argument, setParent keeps the world placement and changes the local
  // values to suit.
  cam.setParent(nullptr);
  EXPECT_EQ(copy.childCount(), 0u);
  EXPECT_NEAR(glm::distance(cam.position(), before), 0.f, 1e-4f);
  EXPECT_TRUE(world.find("Cam"));
}

TEST_F(WorldTest, EulerRotationAppliesZThenXThenYAboutOwnAxes) {
  load(R"([{"name": "A", "rotation": [0, 90, 0]}])");
  Object& a = *world.findPath("A");
  // A quarter turn about y takes forward from +z to +x. The rotate below adds another quarter turn
  // and brings it to -z.
  EXPECT_NEAR(glm::distance(a.forward(), glm::vec3(1, 0, 0)), 0.f, 1e-5f);
  a.rotate({0, 90, 0});
  EXPECT_NEAR(glm::distance(a.forward(), glm::vec3(0, 0, -1)), 0.f, 1e-5f);
  // glm::quat takes w first, so 1, 0, 0, 0 is no rotation.
  a.setRotation(glm::quat(1, 0, 0, 0));
  // lookAt takes a point in the world, not a direction, hence the object's own position is added.
  a.lookAt(a.position() + glm::vec3(0, 0, -3));
  EXPECT_NEAR(glm::distance(a.forward(), glm::vec3(0, 0, -1)), 0.f, 1e-5f);
  EXPECT_NEAR(glm::distance(a.up(), glm::vec3(0, 1, 0)), 0.f, 1e-5f);
}

// World matrices are kept between reads, so every kind of change has to
// reach the object and everything under it.
TEST_F(WorldTest, KeptWorldMatricesAndRotationsFollowEveryChangeOfTheTree) {
  load(R"([{"name": "A", "position": [1, 2, 3], "children": [{"name": "B", "rotation": [0, 90, 0],
             "scale": 2, "children": [{"name": "C", "position": [0, 0, 1]}]}]},
           {"name": "D", "position": [-5, 0, 0], "rotation": [90, 0, 0]}])");
  Object& a = *world.findPath("A");
  Object& b = *world.findPath("A/B");
  Object& c = *world.findPath("A/B/C");
  Object& d = *world.findPath("D");
  // What a reader with nothing kept would make, from the locals up the chain.
  auto fresh = [](const Object& o) {
    glm::mat4 m(1.f);
    // Each pass puts one more parent on the left, so for C the result is A * B * C, each built as
    // translation * rotation * scale.
    for (const Object* p = &o; p != nullptr; p = p->parentPtr())
      m = glm::translate(glm::mat4(1.f), p->localPosition()) * glm::mat4_cast(p->localRotation()) *
          glm::scale(glm::mat4(1.f), p->localScale()) * m;
    return m;
  };
  // Indexing a glm matrix gives a column, so this is the largest distance between matching
  // columns, with 0 for equal matrices.
  auto offBy = [](const glm::mat4& x, const glm::mat4& y) {
    float most = 0.f;
    for (int i = 0; i < 4; ++i) most = std::max(most, glm::length(x[i] - y[i]));
    return most;
  };
  struct Change {
    const char* what;
    std::function<void()> apply;
    // True when the change must leave C at the same world position.
    bool keepsPlaceOfC;
  };
  // The changes build on each other and run in this order: B must go under D before it can come
  // back to A, and it ends as a root.
  const std::vector<Change> changes = {
      {"root moved",
       [&] {
         a.setLocalPosition({4, 0, 0});
       },
       false},
      {"middle turned", [&] { b.setLocalRotation(glm::angleAxis(0.5f, glm::vec3(1, 0, 0))); }, false},
      {"middle scaled", [&] { b.setLocalScale(glm::vec3(0.5f)); }, false},
      {"middle placed in the world",
       [&] {
         b.setPosition({0, 7, 0});
       },
       false},
      {"root turned in the world", [&] { a.setRotation(glm::angleAxis(1.f, glm::vec3(0, 1, 0))); }, false},
      {"middle rotated about its axes",
       [&] {
         b.rotate({10, 20, 30});
       },
       false},
      {"middle under another parent, keeping its place", [&] { b.setParent(&d, true); }, true},
      {"middle back, keeping its locals", [&] { b.setParent(&a, false); }, false},
      {"middle made a root", [&] { b.setParent(nullptr, false); }, false},
  };
  // The world rotation is kept too, apart from the matrix: one may be kept
  // while the other is stale.
  auto freshRotation = [](const Object& o) {
    // Quaternions combine like the matrices, parent on the left. The product is normalised so that
    // the dot product below compares unit lengths.
    glm::quat q(1.f, 0.f, 0.f, 0.f);
    for (const Object* p = &o; p != nullptr; p = p->parentPtr()) q = p->localRotation() * q;
    return glm::normalize(q);
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const Change& change = changes[i];
    const glm::vec3 before = c.position();
    // Odd rounds start with stale matrices and kept rotations, even rounds with both kept, so each
    // change is tried in one of the two states.
    if (i % 2 == 1) {
      // Every matrix stale, then only the rotations kept.
      const glm::vec3 at = a.localPosition();
      // Moving A away and back leaves its position as it was but still makes the matrices of
      // everything under it stale. D is moved as well because B and C hang under it in one of the
      // rounds.
      a.setLocalPosition(at + glm::vec3(1.f));
      a.setLocalPosition(at);
      d.setLocalPosition(d.localPosition() + glm::vec3(1.f));
    } else {
      for (Object* o : {&a, &b, &c, &d}) (void)o->localToWorld();  // every matrix kept
    }
    for (Object* o : {&a, &b, &c, &d}) (void)o->rotation();  // every rotation kept
    change.apply();
    for (Object* o : {&a, &b, &c, &d}) {
      // q and -q are the same rotation, so the sign is dropped: a dot product near 1 or near -1
      // both count as equal.
      EXPECT_GT(std::abs(glm::dot(o->rotation(), freshRotation(*o))), 1.f - 1e-5f)
          << change.what << ": " << o->path();
      EXPECT_LT(offBy(o->localToWorld(), fresh(*o)), 1e-4f) << change.what << ": " << o->path();
      EXPECT_LT(glm::distance(o->position(), glm::vec3(fresh(*o)[3])), 1e-4f)
          << change.what << ": " << o->path();
    }
    if (change.keepsPlaceOfC) {
      // Only an even round sets this flag, so nothing has moved between reading the earlier
      // position and applying the change.
      EXPECT_LT(glm::distance(c.position(), before), 1e-4f) << change.what;
    }
  }
  // A copy placed elsewhere, read at once and after its original moves.
  Object& copy = world.instantiate(b, glm::vec3(0, 0, 9), glm::quat(1, 0, 0, 0));
  Object& copyOfC = *copy.childPtr(0);
  EXPECT_LT(offBy(copyOfC.localToWorld(), fresh(copyOfC)), 1e-4f);
  // Moving the original has to reach its own child C and leave the copy's child alone.
  b.setLocalPosition({3, 3, 3});
  EXPECT_LT(offBy(copyOfC.localToWorld(), fresh(copyOfC)), 1e-4f);
  EXPECT_LT(offBy(c.localToWorld(), fresh(c)), 1e-4f);
}

// Lookups keep their answers by class after the first ask: a system added
// after an ask that found none, a base class, a class at an offset inside
// the component, and a class the component is not.
TEST(TypedLookups, KeptAnswersMatchWhatACastWouldFind) {
  World world{enginetest::fixtureSettings()};
  struct Early : engine::System {};
  struct Late : engine::System {};
  struct LateKind : Late {};
  // This first ask finds nothing. Adding the system later must replace that kept answer, or the
  // loop below would still read null.
  EXPECT_EQ(world.system<Late>(), nullptr);
  world.addSystem(std::make_unique<Early>());
  auto& late = world.addSystem(std::make_unique<LateKind>());
  // The first round looks the answers up, the second reads the kept ones; both must agree.
  for (int ask = 0; ask < 2; ++ask) {
    EXPECT_EQ(world.system<Late>(), &late) << "ask " << ask;
    EXPECT_EQ(world.system<LateKind>(), &late) << "ask " << ask;
    EXPECT_NE(world.system<Early>(), nullptr) << "ask " << ask;
  }

  struct Marked {
    virtual ~Marked() = default;
    int mark = 0;
  };
  struct Both : engine::Behaviour, Marked {};  // Marked sits after the component part
  Object& first = world.createObject("First");
  Object& second = world.createObject("Second");
  Both* one = first.addComponent<Both>();
  Both* two = second.addComponent<Both>();
  one->mark = 1;
  two->mark = 2;
  for (int ask = 0; ask < 2; ++ask) {
    // static_cast moves the pointer to the Marked part inside Both. The lookup must return that
    // moved address on both asks, not the start of the component.
    EXPECT_EQ(first.getComponentPtr<Marked>(), static_cast<Marked*>(one)) << "ask " << ask;
    // Same class on another object: an answer kept by class must still lead to this object's own
    // component, whose mark is 2.
    EXPECT_EQ(second.getComponentPtr<Marked>()->mark, 2) << "ask " << ask;
    EXPECT_EQ(first.getComponentPtr<engine::Behaviour>(), one) << "ask " << ask;
    EXPECT_EQ(second.getComponentPtr<Recorder>(), nullptr) << "ask " << ask;
    EXPECT_EQ(world.findComponents<Marked>().size(), 2u) << "ask " << ask;
  }
}

}  // namespace

namespace {

// Looks up an object later in the file during its creation step.
class Seeker : public engine::Behaviour {
 public:
  bool found = false;
  // Runs during the load and stores the answer at that moment; asking after the load would prove
  // nothing about the order.
  void awake() override { found = static_cast<bool>(world().find("Later")); }
};
TEST_COMPONENT(Seeker, "TestSeeker", nullptr)

TEST(WorldLoad, CreationStepsFindObjectsLaterInTheSameLoad) {
  engine::World world;
  world.loadSceneFromText(R"({"objects": [
    {"name": "S", "components": [{"type": "TestSeeker"}]},
    {"name": "Parent", "children": [{"name": "Later"}]},
    {"name": "Off", "active": false, "children": [{"name": "Hidden"}]}
  ]})",
                          "order.json");
  // S stands first in the text and Later is a child of the object after it, so the whole tree has
  // to exist before the first creation step runs.
  EXPECT_TRUE(world.findPath("S")->getComponentPtr<Seeker>()->found);
  EXPECT_FALSE(world.find("Hidden"));
}

}  // namespace

namespace {

TEST(SmallComponents, ActiveSwitchAndLifetime) {
  engine::World world;
  world.loadSceneFromText(R"({"objects": [
    {"name": "Panel", "components": [{"type": "ActiveSwitch"}]},
    {"name": "Effect", "components": [{"type": "Lifetime", "seconds": 0.5}]}
  ]})",
                          "small.json");
  engine::Ref<engine::Object> panel = world.findPath("Panel");
  // Panel has a single component, so asking for the base class finds it without naming its own
  // class. Its methods are then reached by name through the type description.
  auto* toggle = panel->getComponentPtr<engine::Component>();
  const engine::MethodInfo* hide = toggle->type().findMethod("Hide");
  ASSERT_NE(hide, nullptr);
  hide->call(*toggle, 0);
  EXPECT_FALSE(panel->activeSelf());
  // Hide has just switched the object off. Its component can still be called, and Toggle switches
  // the object on again.
  toggle->type().findMethod("Toggle")->call(*toggle, 0);
  EXPECT_TRUE(panel->activeSelf());

  engine::Ref<engine::Object> effect = world.findPath("Effect");
  // The lifetime is 0.5 s: the effect is there at 0.4 s and gone at 0.7 s.
  world.simulate(0.4f, 0.1f);
  EXPECT_TRUE(effect);
  world.simulate(0.3f, 0.1f);
  EXPECT_FALSE(effect);
}

}  // namespace
