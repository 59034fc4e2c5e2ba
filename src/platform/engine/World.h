#pragma once
// The World runs the game: the loaded scene and the objects kept across
// loads, the frame loop, time, input, the scheduler, the template cache and
// the subsystems (physics, UI, audio, rendering).
//
// One frame, in this order:
//   1. input: filled by the app or a script before step(), then read into
//      the action map (actions(): values, presses, the device last used)
//   2. start steps that are due
//   3. systems' earlyUpdate (UI: pointers, then the focus keys; then the
//      ads: an ad on screen takes Back and Confirm and spends every action;
//      then the ad networks' clocks)
//   4. events posted to mainThreadQueue() from other threads (the ad and
//      analytics SDKs' reports), in the order posted: the one point where
//      such an event reaches the game
//   5. input steps (inputUpdate) of the components that read input for the
//      physics: the on-screen input hands the vehicles this frame's input,
//      so a key, button or touch of this frame acts in its fixed steps
//   6. fixed steps, 0..n of fixedDeltaTime each: behaviours' fixedUpdate,
//      then each system's fixedStep (physics and its callbacks)
//   7. per-frame steps (update)
//   8. due timed calls, delayed destroys and routine steps
//   9. late steps (camera rigs)
//  10. systems' render (with image-effect hooks)
//  11. end of frame: pending destroys, then a requested scene change
// Every hook runs inside the missing-reference boundary: an exception ends
// that one step, one error line names the object and the step, and the frame
// goes on.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/InputMap.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/System.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeSlot.h"
#include "platform/host/Tasks.h"

namespace engine {

class TypeInfo;
class CloneMap;
class LoadContext;

// The scenes of the game in order: index -> name -> file under the assets.
struct BuildList {
  struct Entry {
    std::string name;
    std::string file;
  };
  std::vector<Entry> scenes;
  int indexOf(std::string_view name) const;
  // Reads assets/build_list.json; throws DataError on bad data.
  static BuildList load(const std::filesystem::path& file);
};

// An asynchronous scene load. Progress runs 0..0.9 while the file is read and
// parsed; with allowSceneActivation the scene replaces the current one at the
// end of the frame in which loading finished, and progress reads 1.
class AsyncLoad {
 public:
  float progress() const { return m_progress; }
  bool isDone() const { return m_done; }
  bool allowSceneActivation = true;
  const std::string& error() const { return m_error; }
  // Block until reading and parsing have finished (tools and tests); without
  // threads they are done here.
  void waitUntilParsed() const {
    if (m_parse.valid()) m_parse.wait();
  }

 private:
  friend class World;
  std::string m_name;
  std::string m_file;
  int m_buildIndex = -1;
  host::Task<std::shared_ptr<nlohmann::json>> m_parse;
  float m_progress = 0.f;
  bool m_done = false;
  std::string m_error;
};

class World {
 public:
  struct Settings {
    std::filesystem::path assetRoot;  // folder holding build_list.json, scenes/, templates/
    float fixedDeltaTime = 1.f / 50.f;
    int maxFixedStepsPerFrame = 5;
  };
  World();
  explicit World(Settings settings);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- subsystems ---
  // Found by a table read after the first ask (TypeSlot.h): components ask
  // for their system many times a frame.
  template <class S>
  S* system() const {
    const std::size_t slot = typeSlot<SystemSlots, S>();
    if (slot < kSystemSlots) {
      const std::uintptr_t held = m_systemBySlot[slot].load(std::memory_order_relaxed);
      if (held == kNoSystem) return nullptr;
      if (held != 0) return reinterpret_cast<S*>(held);
    }
    S* found = nullptr;
    for (const auto& s : m_systems)
      if ((found = dynamic_cast<S*>(s.get())) != nullptr) break;
    if (slot < kSystemSlots)
      m_systemBySlot[slot].store(found ? reinterpret_cast<std::uintptr_t>(found) : kNoSystem,
                                 std::memory_order_relaxed);
    return found;
  }
  template <class S>
  S& addSystem(std::unique_ptr<S> s) {
    S& ref = *s;
    m_systems.push_back(std::move(s));
    forgetSystemLookups();
    return ref;
  }

  Time& time() { return m_time; }
  const Time& time() const { return m_time; }
  Input& input() { return m_input; }
  // What the player asks for this frame (frame step 1 reads input() into it).
  InputMap& actions() { return m_actions; }
  const InputMap& actions() const { return m_actions; }
  Scheduler& scheduler() { return m_scheduler; }
  const Settings& settings() const { return m_settings; }
  // Where other threads post events for the game (frame step 4). Keep the
  // shared_ptr: it stays valid for a thread that outlives the World.
  const std::shared_ptr<MainThreadQueue>& mainThreadQueue() const { return m_mainThreadQueue; }
  std::filesystem::path assetPath(std::string_view relative) const { return m_settings.assetRoot / relative; }

  // --- per-run state ---
  // This World's one T, made on the first ask and gone with the World:
  // registries and caches that belong to a run rather than to the process
  // (two Worlds in one process, a test after another, never share them).
  // Kept until every object of the World is gone, so a component may still
  // reach its entry from its destroy hook.
  template <class T>
  T& runState() const {
    const std::size_t slot = typeSlot<RunStateSlots, T>();
    if (slot >= m_runState.size()) m_runState.resize(slot + 1);
    if (!m_runState[slot]) m_runState[slot] = std::make_shared<T>();
    return *static_cast<T*>(m_runState[slot].get());
  }

  // --- scenes ---
  BuildList& buildList() { return m_buildList; }
  void setBuildList(BuildList list) { m_buildList = std::move(list); }
  // Takes effect at the end of the frame; the rest of the frame runs in the
  // old scene. A name from the build list, or a path to a scene file.
  void loadScene(std::string_view nameOrFile);
  void loadScene(int buildIndex);
  std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view nameOrFile);
  // Load at once (app start-up, tests). Throws DataError on bad data, and
  // leaves the world without a scene in that case.
  void loadSceneNow(std::string_view nameOrFile);
  // Build a scene from JSON text already read (tests, tools).
  void loadSceneFromText(const std::string& text, const std::string& fileLabel, int buildIndex = -1);
  Scene* activeScene() const { return m_scene.get(); }
  std::string sceneName() const { return m_scene ? m_scene->name() : std::string(); }
  int sceneBuildIndex() const { return m_scene ? m_scene->buildIndex() : -1; }
  bool sceneChangePending() const { return m_pendingLoad.has_value(); }
  // Run at every scene load, once the new scene is built and the old one is
  // gone, before the new scene's creation steps: the one moment of a load
  // when disk work costs no frame of play (the app checkpoints the stores
  // here). A hook that throws is logged like any engine step.
  void onSceneLoaded(std::function<void(World&)> hook) { m_sceneLoadedHooks.push_back(std::move(hook)); }

  // --- objects ---
  // A new empty object at the root of the active scene (or under parent).
  Object& createObject(std::string name, Object* parent = nullptr);
  // A copy of an object or template, named "<name>(Clone)", at the root of
  // the active scene; its creation steps run before this returns.
  Object& instantiate(const Object& original);
  Object& instantiate(const Object& original, const glm::vec3& position, const glm::quat& rotation);
  Object& instantiate(const Object& original, Object* parent);
  // Destroy at the end of the frame (the object stays findable until then),
  // or after a delay in game seconds.
  void destroy(Object& object, float delaySeconds = 0.f);
  void destroy(Component& component);
  // Destroy now, running the hooks. Not while the World walks the tree
  // (inside forEachObject or findComponents): that throws std::logic_error
  // saying to use destroy() instead.
  void destroyImmediate(Object& object);
  // Keep this root object (and its children) across scene loads.
  void dontDestroyOnLoad(Object& object);

  // Lookups over the loaded scene and the kept objects. By name and by tag
  // find active objects only; by path ("Root/Child") finds inactive ones too.
  Ref<Object> find(std::string_view name) const;
  Ref<Object> findWithTag(std::string_view tag) const;
  std::vector<Ref<Object>> findAllWithTag(std::string_view tag) const;
  Ref<Object> findPath(std::string_view path) const;
  template <class T>
  std::vector<T*> findComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    forEachObject([&](Object& o) {
      if (!includeInactive && !o.activeInHierarchy()) return;
      for (const auto& c : o.components())
        if (auto* t = c->template as<T>()) out.push_back(t);
    });
    return out;
  }
  template <class T>
  T* findComponent() const {
    T* found = nullptr;
    forEachObject([&](Object& o) {
      if (found || !o.activeInHierarchy()) return;
      found = o.getComponentPtr<T>();
    });
    return found;
  }
  // Every object, depth first: the scene's roots, then the kept ones.
  void forEachObject(const std::function<void(Object&)>& fn) const;
  std::vector<Object*> roots() const;

  // Templates by asset path, loaded once. Throws DataError on bad data.
  Object& loadTemplate(const std::string& assetPath);

  // --- frame ---
  void step(float deltaSeconds);
  // Inside step(): what a component does counts for this frame; outside it
  // (the app or a test between frames), for the next one.
  bool stepping() const { return m_stepping; }
  // The game asks the app to end the run (the player confirmed quitting).
  void requestQuit() { m_quitRequested = true; }
  bool quitRequested() const { return m_quitRequested; }
  // The app's answer to a request it does not follow (a headless run goes on).
  void cancelQuit() { m_quitRequested = false; }
  // Run frames of dt until `seconds` of unscaled time have passed.
  void simulate(float seconds, float dt = 1.f / 60.f);

  // Run fn as one engine step named `step` for `owner`, catching what it
  // throws: one log line, then carry on. Returns false when it threw.
  template <class Fn>
  bool guarded(const Component* owner, const char* step, Fn&& fn) {
    try {
      fn();
      return true;
    } catch (const std::exception& e) {
      reportFailure(owner, step, e);
    }
    return false;
  }
  // The one log line of a step that threw.
  void reportFailure(const Component* owner, const char* step, const std::exception& e);
  // The first bad data (a DataError) that a step of the loaded scene threw,
  // with the step, or empty; each scene load clears it. A run started on a
  // scene stops on it, where the game's own flow shows the player a way on.
  const std::string& dataFault() const { return m_dataFault; }

  // Counts of changes to watched objects (Object::watch): a watcher that
  // saw the same counts last frame has nothing to make again.
  std::uint64_t watchedLayoutChanges() const { return m_watchedLayoutChanges; }
  std::uint64_t watchedLookChanges() const { return m_watchedLookChanges; }

  // --- internal, used by Object and Component ---
  void propagateActive(Object& object);
  void componentEnabledChanged(Component& c);
  void attachComponent(Object& o, Component& c);
  Object& newObject(std::string name, bool prototype);
  // The last error of a scene load asked during play (kept for scripts).
  const std::string& lastLoadError() const { return m_lastLoadError; }

 private:
  struct PendingLoad {
    std::string nameOrFile;
    int buildIndex = -1;  // used when nameOrFile is empty
  };
  void runActivation(Object& root);
  void activateRoots(const Ref<Object>* roots, std::size_t count);
  void activateRoots(const std::vector<Ref<Object>>& roots) { activateRoots(roots.data(), roots.size()); }
  void runDeactivation(Object& root);
  // Lists of objects for (de)activation walks, kept with their storage:
  // switching an object on or off in play (a traffic car's brake lamps)
  // allocates nothing. A walk may start another from a creation or enable
  // step, so each depth of nesting has its own list.
  class ScratchList;
  // The first non-null fn(root) over the scene's roots, then the persistent ones.
  template <class Fn>
  Object* firstInRoots(Fn&& fn) const;
  static void markLive(Object& o, std::vector<Ref<Object>>& activated);
  static void collectTree(Object& o, std::vector<Ref<Object>>& order);
  std::vector<std::unique_ptr<std::vector<Ref<Object>>>> m_walkLists;
  std::size_t m_walkDepth = 0;
  void enableHook(Component& c);
  void disableHook(Component& c);
  void queueStart(Component& c);
  void runStarts();
  // The three passes over the behaviours in a frame (see the top of this file).
  enum class UpdatePhase { Fixed, Frame, Late };
  void runInputSteps();
  void runUpdates(UpdatePhase phase);
  void endOfFrame();
  void performLoad(const PendingLoad& load);
  void buildScene(const nlohmann::json& j, const std::string& label, std::string name, int buildIndex);
  struct SceneSource {
    std::filesystem::path file;
    std::string label;
    std::string name;
    int buildIndex = -1;
  };
  SceneSource resolveScene(std::string_view nameOrFile) const;
  SceneSource resolveScene(int buildIndex) const;
  void finishAsync();
  void unloadScene();
  void destroyNow(Object& object);
  void destroyHooks(Object& object);
  Object& cloneTree(const Object& original, Object* parent, CloneMap& map, bool prototype);
  static void copyTreeFields(const Object& original, Object& copy, const CloneMap& map);
  void addRoot(std::unique_ptr<Object> o, Scene* scene);
  std::unique_ptr<Object> detach(Object& o);

  friend class Object;
  friend class Component;
  friend class SceneBuilder;
  // First of the members, so the last to go (see runState).
  mutable std::vector<std::shared_ptr<void>> m_runState;
  Settings m_settings;
  Time m_time;
  Input m_input;
  InputMap m_actions;
  Scheduler m_scheduler;
  std::shared_ptr<MainThreadQueue> m_mainThreadQueue = std::make_shared<MainThreadQueue>();
  BuildList m_buildList;
  std::vector<std::unique_ptr<System>> m_systems;
  // By typeSlot<SystemSlots, S>(): 0 not asked yet, kNoSystem asked and absent, else the S*.
  static constexpr std::size_t kSystemSlots = 64;
  static constexpr std::uintptr_t kNoSystem = 1;
  mutable std::array<std::atomic<std::uintptr_t>, kSystemSlots> m_systemBySlot{};
  void forgetSystemLookups();
  std::unique_ptr<Scene> m_scene;
  std::unique_ptr<Scene> m_persistent;
  std::map<std::string, std::unique_ptr<Object>> m_templates;
  std::vector<std::string> m_templatesLoading;
  std::vector<Ref<Component>> m_startQueue;
  std::vector<Ref<Component>> m_startBatch;  // the round runStarts works through
  // Enabled components by the step they run (fixed, frame, late), in the
  // order they were enabled; null where one was disabled since.
  std::array<std::vector<Component*>, 3> m_stepLists;
  std::array<std::size_t, 3> m_stepHoles{};
  std::vector<Component*> m_inputReaders;  // enabled components that asked for the input step
  std::vector<Ref<Object>> m_destroyQueue;
  std::optional<PendingLoad> m_pendingLoad;
  std::shared_ptr<AsyncLoad> m_async;
  double m_fixedAccumulator = 0.0;
  double m_levelLoadTime = 0.0;
  std::string m_lastLoadError;
  std::string m_dataFault;
  std::vector<std::function<void(World&)>> m_sceneLoadedHooks;
  mutable int m_treeWalks = 0;  // forEachObject calls in progress
  std::uint64_t m_watchedLayoutChanges = 0;
  std::uint64_t m_watchedLookChanges = 0;
  bool m_stepping = false;
  bool m_quitRequested = false;
};

}  // namespace engine
