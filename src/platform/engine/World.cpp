/*
 * Runs the life of a World: it swaps scenes, makes and copies object trees, calls component hooks
 * and drives each frame from step(). An object goes live through activateRoots, which calls awake
 * and onEnable and lists its components for later steps; start follows from a queue, before the
 * first update. What destroy() and loadScene() ask for is carried out in endOfFrame, after the
 * frame's walks. Hooks may create, disable or destroy objects, so walks go by index, hold Ref
 * handles and leave null holes in the step lists.
 */
#include "platform/engine/World.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/engine/Durability.h"
#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"
#include "platform/engine/SceneBuilder.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/TypeRegistry.h"

namespace engine {

// With two scenes of the same name the first one listed wins; -1 means not found.
int BuildList::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < scenes.size(); ++i)
    if (scenes[i].name == name) return static_cast<int>(i);
  return -1;
}

// The order of the "scenes" array gives the build indexes: the first entry is scene 0. One
// malformed entry throws and refuses the whole list, with its position in the message.
BuildList BuildList::load(const std::filesystem::path& file) {
  nlohmann::json j = SceneFile::parse(SceneFile::read(file), file.string());
  BuildList list;
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    throw DataError(file.string() + ": $: expected {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}");
  const auto& arr = j["scenes"];
  for (std::size_t i = 0; i < arr.size(); ++i) {
    const auto& e = arr[i];
    std::string where = file.string() + ": $.scenes[" + std::to_string(i) + "]";
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
        !e["file"].is_string())
      throw DataError(where + ": expected {\"name\": \"...\", \"file\": \"...\"}");
    list.scenes.push_back({e["name"].get<std::string>(), e["file"].get<std::string>()});
  }
  return list;
}

World::World() : World(Settings{}) {}

World::World(Settings settings) : m_settings(std::move(settings)) {
  m_time.fixedDeltaTime = m_settings.fixedDeltaTime;
  m_persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
}

World::~World() {
  // Scene objects first, with their hooks, then what survived loads, then
  // the template originals (which never ran).
  unloadScene();
  // unloadScene has already run the scene's hooks while the systems still exist; the persistent
  // roots now get theirs under the same condition. The list is moved out first, so a hook that
  // adds a persistent root does not disturb this loop.
  if (m_persistent) {
    auto roots = std::move(m_persistent->m_roots);
    for (auto& r : roots) destroyHooks(*r);
    roots.clear();
  }
  m_templates.clear();
  // The lookup table is cleared on both sides of the systems' destruction, so no entry made before
  // or during it is left pointing at a freed system.
  forgetSystemLookups();
  m_systems.clear();
  forgetSystemLookups();
}

void World::forgetSystemLookups() {
  for (auto& held : m_systemBySlot) held.store(0, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- scenes
// Resolving names against the build list, reading files (off the main thread
// for an asynchronous load) and swapping scenes at the end of a frame; the
// objects are built by SceneBuilder.

namespace {

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

World::SceneSource World::resolveScene(int buildIndex) const {
  // The sign is tested before the cast, since a negative index would turn into a huge unsigned
  // one.
  if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= m_buildList.scenes.size())
    throw DataError("no scene with build index " + std::to_string(buildIndex) + " (the build list has " +
                    std::to_string(m_buildList.scenes.size()) + ")");
  const auto& e = m_buildList.scenes[static_cast<std::size_t>(buildIndex)];
  return {m_settings.assetRoot / e.file, e.file, e.name, buildIndex};
}

World::SceneSource World::resolveScene(std::string_view nameOrFile) const {
  // Tried in order: a name in the build list, a build index written in digits, a path to a .json
  // file. So a scene actually named "3" is preferred to build index 3.
  int index = m_buildList.indexOf(nameOrFile);
  if (index >= 0) return resolveScene(index);
  // At most five digits, so the value always fits an int: "12" gives index 12, while "123456" is
  // not read as an index at all.
  if (allDigits(nameOrFile) && nameOrFile.size() < 6) {
    int i = 0;
    std::from_chars(nameOrFile.data(), nameOrFile.data() + nameOrFile.size(), i);
    return resolveScene(i);
  }
  if (nameOrFile.ends_with(".json")) {
    std::filesystem::path p(nameOrFile);
    // A path is used as given, without the asset root in front, and has no build index, hence -1.
    return {p, p.string(), p.stem().string(), -1};
  }
  throw DataError("no scene named '" + std::string(nameOrFile) + "' in the build list");
}

void World::loadScene(std::string_view nameOrFile) {
  // Only notes the request; endOfFrame carries it out. A second request in the same frame replaces
  // the first. performLoad takes an empty name to mean "use the index", so an empty name ends as a
  // logged error about build index -1.
  m_pendingLoad = PendingLoad{std::string(nameOrFile), -1};
}

void World::loadScene(int buildIndex) { m_pendingLoad = PendingLoad{std::string(), buildIndex}; }

void World::loadSceneNow(std::string_view nameOrFile) {
  // Swaps the scene within this call, and a DataError goes to the caller, unlike a load asked for
  // with loadScene.
  SceneSource src = resolveScene(nameOrFile);
  nlohmann::json j = SceneFile::parse(SceneFile::read(src.file), src.label);
  buildScene(j, src.label, src.name, src.buildIndex);
}

void World::loadSceneFromText(const std::string& text, const std::string& fileLabel, int buildIndex) {
  nlohmann::json j = SceneFile::parse(text, fileLabel);
  buildScene(j, fileLabel, std::filesystem::path(fileLabel).stem().string(), buildIndex);
}

void World::performLoad(const PendingLoad& load) {
  // Asked during play: a bad name or file is logged and the current scene
  // runs on, so a broken button never leaves the player with nothing.
  try {
    SceneSource src = load.nameOrFile.empty() ? resolveScene(load.buildIndex) : resolveScene(load.nameOrFile);
    nlohmann::json j = SceneFile::parse(SceneFile::read(src.file), src.label);
    buildScene(j, src.label, src.name, src.buildIndex);
    m_lastLoadError.clear();
  } catch (const DataError& e) {
    m_lastLoadError = e.what();
    log::error("scene load failed: " + logText(e.what(), kLogMessageBytes));
  }
}

std::shared_ptr<AsyncLoad> World::loadSceneAsync(std::string_view nameOrFile) {
  auto op = std::make_shared<AsyncLoad>();
  try {
    SceneSource src = resolveScene(nameOrFile);
    op->m_name = src.name;
    op->m_file = src.label;
    op->m_buildIndex = src.buildIndex;
    std::filesystem::path file = src.file;
    std::string label = src.label;
    // Reading and parsing touch no engine state, so they run off the main
    // thread (without threads: at the start of the next frame).
    op->m_parse = host::Tasks::start([file, label] {
      return std::make_shared<nlohmann::json>(SceneFile::parse(SceneFile::read(file), label));
    });
  } catch (const DataError& e) {
    // A name that does not resolve gives an operation that is already done and carries the error.
    // It returns before m_async is touched, so a load already under way goes on.
    op->m_error = e.what();
    op->m_done = true;
    log::error("scene load failed: " + logText(e.what(), kLogMessageBytes));
    return op;
  }
  if (m_async && !m_async->m_done) log::warning("a scene was already loading; the newer load replaces it");
  m_async = op;
  return op;
}

void World::finishAsync() {
  AsyncLoad& op = *m_async;
  // Progress stops at 0.9 once the parse is ready, and the operation waits there, frame after
  // frame, until allowSceneActivation is set.
  if (op.m_parse.valid() && op.m_parse.ready() && op.m_progress < 0.9f) op.m_progress = 0.9f;
  if (op.m_progress < 0.9f || !op.allowSceneActivation) return;
  // Taken out of m_async before building, so a loadSceneAsync called from a hook of the new scene
  // is kept for later. The local pointer keeps the operation, and so the reference op, alive to
  // the end.
  auto async = std::move(m_async);
  try {
    // Inside the try as well, so a DataError that comes out of get() is reported like one from
    // building.
    std::shared_ptr<nlohmann::json> j = op.m_parse.get();
    buildScene(*j, op.m_file, op.m_name, op.m_buildIndex);
  } catch (const DataError& e) {
    op.m_error = e.what();
    m_lastLoadError = e.what();
    log::error("scene load failed: " + logText(e.what(), kLogMessageBytes));
  }
  op.m_progress = 1.f;
  op.m_done = true;
}

void World::unloadScene() {
  if (!m_scene) return;
  // m_scene is empty from here on, so lookups made by the hooks below no longer see this scene,
  // and a root they create goes to the persistent one.
  std::unique_ptr<Scene> old = std::move(m_scene);
  // Hooks first, while every object of the scene still exists.
  for (auto& r : old->m_roots)
    if (r->m_live) runDeactivation(*r);
  // A second pass: every root has been deactivated before the first onDestroy of the scene runs.
  for (auto& r : old->m_roots) destroyHooks(*r);
  old->m_roots.clear();
  m_startQueue.clear();
  for (auto& s : m_systems) s->sceneUnloaded(*this);
}

void World::buildScene(const nlohmann::json& j, const std::string& label, std::string name, int buildIndex) {
  // Builds everything before touching the current scene; if this throws, the old scene is still
  // whole and running.
  SceneBuilder::BuiltScene built = SceneBuilder(*this).buildScene(j, label, std::move(name), buildIndex);
  // Refs to the roots, because ownership moves into the scene below and an awake may destroy a
  // later root before its turn.
  std::vector<Ref<Object>> roots;
  roots.reserve(built.roots.size());
  for (auto& r : built.roots) roots.emplace_back(r.get());

  // The new scene is complete; only now does the old one go.
  unloadScene();
  m_dataFault.clear();
  // These hooks run between the two scenes: the old one is gone and m_scene is still empty, so
  // they cannot find objects of the new one.
  for (const auto& hook : m_sceneLoadedHooks) guarded(nullptr, "scene-loaded hook", [&] { hook(*this); });
  m_scene = std::make_unique<Scene>(std::move(built.name), buildIndex);
  for (auto& r : built.roots) addRoot(std::move(r), m_scene.get());
  m_levelLoadTime = m_time.time;
  m_time.timeSinceLevelLoad = 0.0;
  // Drops the leftover fixed time, so the new scene does not begin with a step owed from the old
  // one.
  m_fixedAccumulator = 0.0;
  // Every root is active in the hierarchy before the first creation step,
  // so lookups by name during creation see the whole scene.
  activateRoots(roots);
}

Object& World::loadTemplate(const std::string& assetPath) {
  // Each path is built once and then shared, so callers must treat the result as an original to
  // copy.
  auto it = m_templates.find(assetPath);
  if (it != m_templates.end()) return *it->second;
  if (!SceneFile::safeAssetPath(assetPath))
    throw DataError(assetPath + ": a template path must be relative to the assets folder, without '..'");
  if (std::find(m_templatesLoading.begin(), m_templatesLoading.end(), assetPath) != m_templatesLoading.end())
    throw DataError(assetPath + ": the template includes itself");
  m_templatesLoading.push_back(assetPath);
  // Takes the path off the loading list on every way out, including a throw; otherwise a failed
  // template would be reported as including itself on the next try.
  struct Pop {
    std::vector<std::string>& v;
    ~Pop() { v.pop_back(); }
  } pop{m_templatesLoading};

  nlohmann::json j = SceneFile::parse(SceneFile::read(m_settings.assetRoot / assetPath), assetPath);
  std::unique_ptr<Object> root = SceneBuilder(*this).buildTemplate(j, assetPath);
  Object& ref = *root;
  // Stored only when complete, so a template that failed is read again on the next request. The
  // reference stays valid because moving the unique_ptr does not move the object.
  m_templates.emplace(assetPath, std::move(root));
  return ref;
}

// ---------------------------------------------------------------- guard

void World::reportFailure(const Component* owner, const char* step, const std::exception& e) {
  // With an owner the text reads like "Door.start on 'Room/Door'"; without one it is the step name
  // alone.
  std::string who = owner ? owner->type().name + "." + step + " on '" + owner->object().path() + "'" : step;
  log::error(who + ": " + e.what());
  // Keeps the first data error only, as later ones often follow from it; buildScene clears it for
  // the next scene.
  if (m_dataFault.empty() && dynamic_cast<const DataError*>(&e) != nullptr)
    m_dataFault = who + ": " + e.what();
}

// ---------------------------------------------------------------- activation

void World::propagateActive(Object& o) {
  // Objects still being built (not yet in a scene or under a parent in one)
  // take their state when the load activates them.
  Object& root = o.root();
  if (root.m_scene == nullptr) return;
  // A root has no parent to hold it back, so it counts as having a live one.
  bool parentLive = o.m_parent ? o.m_parent->m_live : true;
  bool shouldLive = o.m_active && parentLive;
  if (shouldLive != o.m_live && o.underWatch()) ++m_watchedLayoutChanges;
  if (shouldLive && !o.m_live) runActivation(o);
  if (!shouldLive && o.m_live) runDeactivation(o);
}

// Lends a reusable list to one walk over a tree. Walks nest, since a hook can activate or
// deactivate another tree, so m_walkDepth picks a separate list for each level. Use it only as a
// local variable: the destructors must run in reverse order for the depth to match.
class World::ScratchList {
 public:
  explicit ScratchList(World& w) : m_world(w) {
    if (w.m_walkDepth == w.m_walkLists.size())
      w.m_walkLists.push_back(std::make_unique<std::vector<Ref<Object>>>());
    m_list = w.m_walkLists[w.m_walkDepth++].get();
    m_list->clear();
  }
  ~ScratchList() {
    m_list->clear();
    --m_world.m_walkDepth;
  }
  ScratchList(const ScratchList&) = delete;
  ScratchList& operator=(const ScratchList&) = delete;
  std::vector<Ref<Object>>& operator*() { return *m_list; }

 private:
  World& m_world;
  std::vector<Ref<Object>>* m_list;
};

// Depth first, each object before its children: the order creation steps run in.
void World::markLive(Object& o, std::vector<Ref<Object>>& activated) {
  // Stops at an object that is already live or switched off, without looking at its children.
  if (o.m_live || o.m_destroyPending || !o.m_active) return;
  // A root counts as having a live parent only once it is in a scene, so a tree still being built
  // stays inactive.
  bool parentLive = o.m_parent ? o.m_parent->m_live : o.root().m_scene != nullptr;
  if (!parentLive) return;
  o.m_live = true;
  activated.emplace_back(&o);
  for (auto& c : o.m_children) markLive(*c, activated);
}

// Takes inactive objects too; runDeactivation skips those when it reaches them. Refs are stored
// because a hook may free objects further down the list.
void World::collectTree(Object& o, std::vector<Ref<Object>>& order) {
  order.emplace_back(&o);
  for (auto& c : o.m_children) collectTree(*c, order);
}

void World::runActivation(Object& top) {
  const Ref<Object> ref(&top);
  activateRoots(&ref, 1);
}

void World::activateRoots(const Ref<Object>* tops, std::size_t count) {
  // First every tree becomes active in the hierarchy, so creation steps find
  // objects that come later in the same load; then, object by object, the
  // creation steps and the enable hooks run.
  ScratchList list(*this);
  std::vector<Ref<Object>>& activated = *list;
  for (std::size_t t = 0; t < count; ++t)
    if (Object* o = tops[t].get()) markLive(*o, activated);
  // By index: a nested walk uses a list of its own, but keep to indices all
  // the same.
  for (std::size_t k = 0; k < activated.size(); ++k) {
    Object* o = activated[k].get();
    if (o == nullptr || !o->m_live) continue;  // destroyed or deactivated by an earlier step
    // Both the size and m_live are read again each time, since an awake may add components to this
    // object or deactivate it.
    for (std::size_t i = 0; i < o->m_components.size() && o->m_live; ++i) {
      Component* c = o->m_components[i].get();
      if (c->m_awoken || c->m_destroyed) continue;
      // Set before the call, so awake runs once in a component's life, however often its object is
      // switched off and on. It runs for disabled components as well.
      c->m_awoken = true;
      guarded(c, "awake", [&] { c->awake(); });
    }
    // A second loop, so the components already on the object are awake before this loop calls
    // onEnable. Those whose enabled flag was set during awake may have had their hook through
    // componentEnabledChanged, and m_enableHookRan keeps it from running twice.
    for (std::size_t i = 0; i < o->m_components.size() && o->m_live; ++i) {
      Component* c = o->m_components[i].get();
      if (c->m_enabled && c->m_awoken && !c->m_enableHookRan && !c->m_destroyed) enableHook(*c);
    }
  }
}

void World::runDeactivation(Object& top) {
  ScratchList list(*this);
  std::vector<Ref<Object>>& order = *list;
  collectTree(top, order);
  for (std::size_t k = 0; k < order.size(); ++k) {
    Object* o = order[k].get();
    if (o == nullptr || !o->m_live) continue;
    // Cleared before this object's hooks run, so they see it as inactive; objects later in the
    // list are still live at that moment.
    o->m_live = false;
    for (std::size_t i = 0; i < o->m_components.size(); ++i) {
      Component* c = o->m_components[i].get();
      if (c->m_enableHookRan) disableHook(*c);
    }
  }
  m_scheduler.stopInactiveRoutines();
}

void World::enableHook(Component& c) {
  if (c.m_object->underWatch()) ++m_watchedLayoutChanges;
  // Set before onEnable, so that disabling the component from within onEnable finds it registered
  // and undoes it.
  c.m_enableHookRan = true;
  for (std::size_t p = 0; p < m_stepLists.size(); ++p)
    if (c.m_steps & (1u << p)) {
      // The position is remembered, so disableHook can clear the entry without a search.
      c.m_stepSlots[p] = static_cast<int>(m_stepLists[p].size());
      m_stepLists[p].push_back(&c);
    }
  if (c.m_readsInput) m_inputReaders.push_back(&c);
  queueStart(c);
  guarded(&c, "onEnable", [&] { c.onEnable(); });
}

void World::disableHook(Component& c) {
  if (c.m_object->underWatch()) ++m_watchedLayoutChanges;
  c.m_enableHookRan = false;
  for (std::size_t p = 0; p < m_stepLists.size(); ++p) {
    int slot = c.m_stepSlots[p];
    if (slot >= 0 && static_cast<std::size_t>(slot) < m_stepLists[p].size()) {
      // Leaves a hole instead of erasing: runUpdates may be walking this list by index, and
      // erasing would shift later components past it. endOfFrame closes the holes.
      m_stepLists[p][static_cast<std::size_t>(slot)] = nullptr;
      ++m_stepHoles[p];
    }
    c.m_stepSlots[p] = -1;
  }
  if (c.m_readsInput)
    std::replace(m_inputReaders.begin(), m_inputReaders.end(), &c, static_cast<Component*>(nullptr));
  guarded(&c, "onDisable", [&] { c.onDisable(); });
}

void World::componentEnabledChanged(Component& c) {
  if (c.m_destroyed) return;
  // A component that is not awake yet is left alone here; activateRoots runs its enable hook after
  // awake.
  bool should = c.m_enabled && c.m_object->m_live && c.m_awoken;
  if (should && !c.m_enableHookRan) enableHook(c);
  if (!should && c.m_enableHookRan) disableHook(c);
}

void World::attachComponent(Object& o, Component& c) {
  // A component added to a live object gets its steps at once.
  if (!o.m_live) return;
  c.m_awoken = true;
  guarded(&c, "awake", [&] { c.awake(); });
  // Checked again after awake, which may have disabled the component, deactivated the object or
  // already caused the enable hook to run.
  if (c.m_enabled && o.m_live && !c.m_enableHookRan) enableHook(c);
}

void World::queueStart(Component& c) {
  // Started components stay out, so start runs once even if the component is disabled and enabled
  // again; m_startQueued keeps it from standing in the queue twice.
  if (c.m_started || c.m_startQueued) return;
  c.m_startQueued = true;
  m_startQueue.emplace_back(&c);
}

void World::runStarts() {
  // Starts may create objects whose starts are due too; a few rounds settle it.
  // The two lists trade places each round and keep their storage.
  for (int round = 0; round < 8 && !m_startQueue.empty(); ++round) {
    // Swapped before the walk, so a start that enables another component adds to m_startQueue and
    // not to the list being walked. What is still queued after eight rounds waits for the next
    // call.
    m_startBatch.clear();
    std::swap(m_startBatch, m_startQueue);
    for (auto& ref : m_startBatch) {
      Component* c = ref.get();
      if (c == nullptr) continue;
      c->m_startQueued = false;
      // Disabled since it was queued: it is not started now, and as m_startQueued is already
      // cleared, enabling it again queues it again.
      if (c->m_started || !c->m_enableHookRan) continue;
      c->m_started = true;
      guarded(c, "start", [&] { c->start(); });
    }
  }
}

void World::runUpdates(UpdatePhase phase) {
  const char* step = phase == UpdatePhase::Fixed   ? "fixedUpdate"
                     : phase == UpdatePhase::Frame ? "update"
                                                   : "lateUpdate";
  // Components enabled during the walk are appended; they have not started,
  // so they wait for the next frame.
  std::vector<Component*>& list = m_stepLists[static_cast<std::size_t>(phase)];
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    // Null is the hole left by a component disabled since the last compaction.
    if (c == nullptr || !c->m_started) continue;
    guarded(c, step, [&] {
      switch (phase) {
        case UpdatePhase::Fixed:
          c->fixedUpdate();
          break;
        case UpdatePhase::Frame:
          c->update();
          break;
        case UpdatePhase::Late:
          c->lateUpdate();
          break;
      }
    });
  }
}

// ---------------------------------------------------------------- objects

Object& World::newObject(std::string name, bool prototype) {
  // The caller owns the result and must put it in a unique_ptr or hand it to a parent or addRoot.
  auto* o = new Object(*this, std::move(name));
  o->m_prototype = prototype;
  return *o;
}

void World::addRoot(std::unique_ptr<Object> o, Scene* scene) {
  // Without a scene given, the root joins the current scene, or the persistent one while no scene
  // is loaded. It is not activated here; the caller does that.
  if (scene == nullptr) scene = m_scene ? m_scene.get() : m_persistent.get();
  o->m_parent = nullptr;
  o->transformChanged();
  o->m_scene = scene;
  scene->m_roots.push_back(std::move(o));
}

std::unique_ptr<Object> World::detach(Object& o) {
  std::vector<std::unique_ptr<Object>>* list = nullptr;
  if (o.m_parent != nullptr) {
    list = &o.m_parent->m_children;
  } else if (o.m_scene != nullptr) {
    list = &o.m_scene->m_roots;
  }
  // An object still being built is in neither kind of list, so there is nothing to hand over and
  // null is returned.
  if (list == nullptr) return nullptr;
  for (auto it = list->begin(); it != list->end(); ++it)
    if (it->get() == &o) {
      std::unique_ptr<Object> self = std::move(*it);
      list->erase(it);
      o.m_parent = nullptr;
      o.transformChanged();
      o.m_scene = nullptr;
      return self;
    }
  return nullptr;
}

Object& World::createObject(std::string name, Object* parent) {
  std::unique_ptr<Object> o(&newObject(std::move(name), false));
  Object& ref = *o;
  if (parent != nullptr) {
    o->m_parent = parent;
    parent->m_children.push_back(std::move(o));
  } else {
    addRoot(std::move(o), nullptr);
  }
  // Only after the object is attached: propagateActive does nothing for a tree whose root is in no
  // scene.
  propagateActive(ref);
  return ref;
}

Object& World::cloneTree(const Object& original, Object* parent, CloneMap& map, bool prototype) {
  // Pass one: every object and component; pass two (by the caller): fields,
  // with references inside the original remapped to the copies.
  Object& copy = newObject(original.m_name, prototype);
  copy.m_tag = original.m_tag;
  copy.m_active = original.m_active;
  copy.m_localPosition = original.m_localPosition;
  copy.m_localRotation = original.m_localRotation;
  copy.m_localScale = original.m_localScale;
  // Sets the upward link only. For the top of the copy the caller must still add it to the
  // parent's children or to a scene, which is also what takes ownership.
  copy.m_parent = parent;
  map.add(original, copy);
  for (const auto& c : original.m_components) {
    const TypeInfo& type = c->type();
    // copyTreeFields skips by this same test; the two must agree, or fields would be copied into
    // the wrong component.
    if (!type.create) {
      log::warning("copy of '" + original.path() + "': " + type.name + " cannot be copied; left out");
      continue;
    }
    auto nc = type.create();
    nc->m_object = &copy;
    nc->setType(type);
    nc->m_enabled = c->m_enabled;
    map.add(*c, *nc);
    copy.m_components.push_back(std::move(nc));
  }
  for (const auto& ch : original.m_children) {
    Object& cc = cloneTree(*ch, &copy, map, prototype);
    copy.m_children.emplace_back(&cc);
  }
  return copy;
}

void World::copyTreeFields(const Object& original, Object& copy, const CloneMap& map) {
  std::size_t j = 0;
  for (const auto& c : original.components()) {
    if (!c->type().create) continue;
    // j counts the copied components only. If the original has A, X and B and X has no factory,
    // the copy holds A and B, so B is found at index 1 and not 2. This relies on the copy being
    // fresh from cloneTree.
    Component& dst = *copy.components()[j++];
    c->type().copyFields(dst, *c, map);
  }
  for (std::size_t i = 0; i < original.childCount(); ++i)
    copyTreeFields(*original.childPtr(i), *copy.childPtr(i), map);
}

Object& World::instantiate(const Object& original) {
  return instantiate(original, original.m_localPosition, original.m_localRotation);
}

Object& World::instantiate(const Object& original, const glm::vec3& position, const glm::quat& rotation) {
  CloneMap map;
  Object& copy = cloneTree(original, nullptr, map, false);
  // Fields are filled in before the copy is activated, so awake sees its data and the references
  // already pointing inside the copy.
  copyTreeFields(original, copy, map);
  copy.m_name = original.m_name + "(Clone)";
  copy.m_localPosition = position;
  // The given rotation may be slightly off unit length, so it is normalised before the transform
  // uses it.
  copy.m_localRotation = glm::normalize(rotation);
  copy.transformChanged();
  addRoot(std::unique_ptr<Object>(&copy), nullptr);
  propagateActive(copy);
  return copy;
}

Object& World::instantiate(const Object& original, Object* parent) {
  CloneMap map;
  Object& copy = cloneTree(original, parent, map, false);
  copyTreeFields(original, copy, map);
  copy.m_name = original.m_name + "(Clone)";
  if (parent != nullptr) {
    parent->m_children.emplace_back(&copy);
  } else {
    addRoot(std::unique_ptr<Object>(&copy), nullptr);
  }
  // The copy keeps the original's local transform, now relative to the new parent. Activation
  // comes last, once the copy hangs in the tree.
  propagateActive(copy);
  return copy;
}

void World::destroy(Object& object, float delaySeconds) {
  if (object.m_prototype) {
    log::error("destroy: '" + object.path() + "' is a template original; destroy its copies instead");
    return;
  }
  if (delaySeconds > 0.f) {
    // The delay counts in scaled game time: at time 10 a delay of 2 is due at 12, which takes 4
    // real seconds with a timeScale of 0.5.
    m_scheduler.destroyLater(object, m_time.time + static_cast<double>(delaySeconds));
    return;
  }
  // An object stands in the queue once, however often it is destroyed in a frame.
  if (object.m_destroyPending) return;
  object.m_destroyPending = true;
  m_destroyQueue.emplace_back(&object);
}

void World::destroy(Component& component) {
  if (component.m_destroyed) return;
  // The hooks run at once, but the memory stays until the end of the frame, so walks that hold a
  // pointer to this component can still test it.
  component.m_destroyed = true;
  if (component.m_enableHookRan) disableHook(component);
  if (component.m_awoken) guarded(&component, "onDestroy", [&] { component.onDestroy(); });
  // Freed at the end of the frame, with the objects.
  Object& o = component.object();
  // The owner is queued, not the component; as its m_destroyPending is normally unset, endOfFrame
  // only removes the components marked destroyed.
  m_destroyQueue.emplace_back(&o);
}

void World::destroyImmediate(Object& object) {
  // Freeing an object while forEachObject (or findComponents) stands on it
  // would pull the tree out from under the walk.
  if (m_treeWalks > 0)
    throw std::logic_error(
        "destroyImmediate('" + object.path() +
        "') while the world walks the object tree (forEachObject, findComponents); use "
        "destroy(), which removes the object at the end of the frame, or collect the objects "
        "first and destroy them after the walk");
  destroyNow(object);
}

void World::destroyHooks(Object& o) {
  for (auto& c : o.m_components) {
    if (c->m_enableHookRan) disableHook(*c);
    // onDestroy pairs with awake: a component that was never awake does not get it, and one
    // destroyed on its own earlier does not get it again.
    if (c->m_awoken && !c->m_destroyed) {
      c->m_destroyed = true;
      guarded(c.get(), "onDestroy", [&] { c->onDestroy(); });
    }
    // Also marks the components that were never awake, so a later destroy on them does nothing.
    c->m_destroyed = true;
  }
  for (std::size_t i = 0; i < o.m_children.size(); ++i) destroyHooks(*o.m_children[i]);
}

void World::destroyNow(Object& object) {
  // A watcher may hold this object or one of its children (a UI container
  // with no components of its own runs no hook below).
  if (object.underWatch()) ++m_watchedLayoutChanges;
  Ref<Object> ref(&object);
  if (object.m_live) runDeactivation(object);
  // Checked after each round of hooks, since a hook may itself have freed this object with
  // destroyImmediate.
  if (!ref) return;
  destroyHooks(object);
  if (!ref) return;
  std::unique_ptr<Object> self = detach(object);
  // Frees the object together with its children, which it owns.
  self.reset();
}

void World::dontDestroyOnLoad(Object& object) {
  // The whole tree moves, not just the object named, since only roots belong to a scene. No hooks
  // run, and the objects stay live throughout.
  Object& root = object.root();
  if (root.m_scene == m_persistent.get()) return;
  std::unique_ptr<Object> self = detach(root);
  if (!self) return;
  addRoot(std::move(self), m_persistent.get());
}

// ---------------------------------------------------------------- lookups

void World::forEachObject(const std::function<void(Object&)>& fn) const {
  std::function<void(Object&)> walk = [&](Object& o) {
    fn(o);
    // Inactive objects are visited too. The child count is read again each time, so children that
    // fn adds here are walked as well.
    for (std::size_t i = 0; i < o.m_children.size(); ++i) walk(*o.m_children[i]);
  };
  // Counts the walk for as long as it lasts, also when fn throws; destroyImmediate refuses to run
  // while the count is above zero.
  struct Walking {
    int& count;
    explicit Walking(int& c) : count(c) { ++count; }
    ~Walking() { --count; }
  } walking(m_treeWalks);
  // By index over the roots there were at the start (a step may add roots;
  // they are not walked), without copying the list: lookups run every frame.
  for (const Scene* scene : {m_scene.get(), m_persistent.get()}) {
    if (scene == nullptr) continue;
    const std::size_t count = scene->m_roots.size();
    // The second test covers a list that became shorter during the walk.
    for (std::size_t i = 0; i < count && i < scene->m_roots.size(); ++i) walk(*scene->m_roots[i]);
  }
}

template <class Fn>
Object* World::firstInRoots(Fn&& fn) const {
  // The current scene comes first, so its objects win over persistent ones of the same name.
  for (const Scene* scene : {m_scene.get(), m_persistent.get()}) {
    if (scene == nullptr) continue;
    for (const auto& r : scene->m_roots)
      if (Object* found = fn(*r)) return found;
  }
  return nullptr;
}

std::vector<Object*> World::roots() const {
  std::vector<Object*> out;
  if (m_scene)
    for (auto& r : m_scene->m_roots) out.push_back(r.get());
  for (auto& r : m_persistent->m_roots) out.push_back(r.get());
  return out;
}

namespace {
Object* findIn(Object& o, const std::function<bool(Object&)>& match) {
  // An inactive object hides its whole subtree, as nothing below it can be active.
  if (!o.activeInHierarchy()) return nullptr;
  if (match(o)) return &o;
  for (std::size_t i = 0; i < o.childCount(); ++i)
    if (Object* f = findIn(*o.childPtr(i), match)) return f;
  return nullptr;
}
}  // namespace

Ref<Object> World::find(std::string_view name) const {
  // A path with slashes finds by path among active objects, like a name.
  if (name.find('/') != std::string_view::npos) {
    Ref<Object> o = findPath(name);
    // findPath also returns inactive objects, so the filter is applied here.
    return o && o->activeInHierarchy() ? o : Ref<Object>();
  }
  return Ref<Object>(
      firstInRoots([&](Object& r) { return findIn(r, [&](Object& o) { return o.name() == name; }); }));
}

Ref<Object> World::findWithTag(std::string_view tag) const {
  return Ref<Object>(
      firstInRoots([&](Object& r) { return findIn(r, [&](Object& o) { return o.tag() == tag; }); }));
}

std::vector<Ref<Object>> World::findAllWithTag(std::string_view tag) const {
  std::vector<Ref<Object>> out;
  forEachObject([&](Object& o) {
    if (o.activeInHierarchy() && o.tag() == tag) out.emplace_back(&o);
  });
  return out;
}

Ref<Object> World::findPath(std::string_view path) const {
  auto slash = path.find('/');
  // "UI/Menu/Play" looks for a root named "UI" and asks it for "Menu/Play"; without a slash the
  // whole path is the root's name. If that root has no such child, the next root of the same name
  // is tried.
  std::string_view first = path.substr(0, slash);
  return Ref<Object>(firstInRoots([&](Object& r) -> Object* {
    if (r.name() != first) return nullptr;
    if (slash == std::string_view::npos) return &r;
    return r.findChild(path.substr(slash + 1)).get();
  }));
}

// ---------------------------------------------------------------- frame

void World::step(float dt) {
  // Written as a negated test so that NaN becomes zero too, and not only negative lengths.
  if (!(dt >= 0.f)) dt = 0.f;
  m_time.unscaledDeltaTime = dt;
  m_time.deltaTime = dt * m_time.timeScale;
  m_time.time += static_cast<double>(m_time.deltaTime);
  m_time.timeSinceLevelLoad = m_time.time - m_levelLoadTime;
  ++m_time.frameCount;
  // Without threads, work handed off in the last frame runs now, before anything of this frame.
  host::Tasks::runSteps();
  m_stepping = true;
  m_actions.update(m_input);

  // Starts are run again before each group of steps in this frame, so an object created in one
  // group can take part in the next.
  runStarts();
  for (auto& s : m_systems) s->earlyUpdate(*this);
  m_mainThreadQueue->run(
      [this](const std::function<void()>& event) { guarded(nullptr, "main-thread event", event); });
  runInputSteps();

  // With 0.05 s of frame time and a fixed step of 0.02, two steps run and 0.01 is left over,
  // giving a fixedAlpha of 0.5.
  m_fixedAccumulator += static_cast<double>(m_time.deltaTime);
  const double fixed = static_cast<double>(m_time.fixedDeltaTime);
  int steps = 0;
  float frameDelta = m_time.deltaTime;
  // The small tolerance keeps a rounding error from putting off a step that is due; it can leave
  // the remainder just below zero, which is corrected after the loop.
  while (m_fixedAccumulator + 1e-9 >= fixed && steps < m_settings.maxFixedStepsPerFrame) {
    m_time.inFixedStep = true;
    // Code run inside the step reads deltaTime as the fixed length; the frame's own value is put
    // back after each step.
    m_time.deltaTime = m_time.fixedDeltaTime;
    runStarts();
    runUpdates(UpdatePhase::Fixed);
    for (auto& s : m_systems) s->fixedStep(*this, m_time.fixedDeltaTime);
    m_time.inFixedStep = false;
    m_time.deltaTime = frameDelta;
    m_fixedAccumulator -= fixed;
    ++steps;
  }
  // A long stall does not make the game run fast afterwards.
  if (steps == m_settings.maxFixedStepsPerFrame && m_fixedAccumulator > fixed) m_fixedAccumulator = fixed;
  if (m_fixedAccumulator < 0.0) m_fixedAccumulator = 0.0;
  m_time.fixedAlpha = static_cast<float>(m_fixedAccumulator / fixed);

  runStarts();
  runUpdates(UpdatePhase::Frame);
  m_scheduler.run(*this, m_time.time);
  // Objects made by updates or scheduled routines get their start here and so their lateUpdate in
  // the same frame.
  runStarts();
  runUpdates(UpdatePhase::Late);
  for (auto& s : m_systems) s->render(*this);
  endOfFrame();
  m_stepping = false;
  // Last, after a scene change's checkpoint: what this frame wrote starts on its way to lasting storage.
  Durability::endFrame();
}

void World::runInputSteps() {
  // Readers enabled during the walk are appended and have not started: they wait.
  for (std::size_t i = 0; i < m_inputReaders.size(); ++i) {
    Component* c = m_inputReaders[i];
    if (c == nullptr || !c->m_started) continue;
    guarded(c, "inputUpdate", [&] { c->inputUpdate(); });
  }
  std::erase(m_inputReaders, nullptr);
}

void World::simulate(float seconds, float dt) {
  // Rounds to the nearest whole frame: 1 second at 0.02 gives 50 frames. dt must be above zero.
  int frames = static_cast<int>(seconds / dt + 0.5f);
  for (int i = 0; i < frames; ++i) step(dt);
}

void World::endOfFrame() {
  // Destroys first (hooks may queue more), then the scene change.
  for (std::size_t i = 0; i < m_destroyQueue.size(); ++i) {
    Object* o = m_destroyQueue[i].get();
    // Already freed, for example a child queued along with its parent.
    if (o == nullptr) continue;
    if (o->m_destroyPending) {
      destroyNow(*o);
    } else {
      // A component destroyed on its own: free it now.
      auto& comps = o->m_components;
      std::erase_if(comps, [](const std::unique_ptr<Component>& c) { return c->m_destroyed; });
    }
  }
  m_destroyQueue.clear();

  for (std::size_t p = 0; p < m_stepLists.size(); ++p) {
    std::vector<Component*>& list = m_stepLists[p];
    // Closing holes costs a pass over the list, so it waits until there are more than 64 or they
    // fill over half: of 10 entries, 5 holes stay and 6 are removed.
    if (m_stepHoles[p] <= 64 && m_stepHoles[p] * 2 <= list.size()) continue;
    std::erase(list, nullptr);
    // The remembered positions must follow the move, or disableHook would clear another
    // component's entry.
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->m_stepSlots[p] = static_cast<int>(i);
    m_stepHoles[p] = 0;
  }

  if (m_async) finishAsync();
  if (m_pendingLoad) {
    PendingLoad load = std::move(*m_pendingLoad);
    // Emptied before the load runs, so a loadScene called by the new scene's awake is kept for the
    // end of the next frame.
    m_pendingLoad.reset();
    performLoad(load);
  }
  m_input.endFrame();
}

}  // namespace engine
