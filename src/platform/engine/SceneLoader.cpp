// Scene and template loading for the World: resolving names against the build
// list, building objects from JSON, swapping scenes at the end of a frame.

#include <algorithm>
#include <charconv>
#include <set>

#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

namespace engine {

namespace {

// An empty string needs its own test, because all_of is true for an empty range. A sign fails too,
// so "-1" is not a number here.
bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "derived": true marks an object a tool wrote (and writes again); nothing
// in the game reads it.
const std::set<std::string, std::less<>> kObjectKeys = {"name",     "tag",       "active",   "position",
                                                        "rotation", "scale",     "children", "components",
                                                        "template", "overrides", "derived"};

}  // namespace

// Valid indices run from 0 to the size less one. The label is the file as the build list writes
// it, without the asset root, so that messages stay short; only the path used for reading has the
// root in front.
World::SceneSource World::resolveScene(int buildIndex) const {
  if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= m_buildList.scenes.size())
    throw DataError("no scene with build index " + std::to_string(buildIndex) + " (the build list has " +
                    std::to_string(m_buildList.scenes.size()) + ")");
  const auto& e = m_buildList.scenes[static_cast<std::size_t>(buildIndex)];
  return {m_settings.assetRoot / e.file, e.file, e.name, buildIndex};
}

// Tries the build list first, then a number, then a file, so a listed scene called "3" wins over
// index 3.
World::SceneSource World::resolveScene(std::string_view nameOrFile) const {
  int index = m_buildList.indexOf(nameOrFile);
  if (index >= 0) return resolveScene(index);
  // At most five digits, so the value is 99999 or less and from_chars cannot overflow an int.
  // Leading zeros are accepted: "007" is index 7.
  if (allDigits(nameOrFile) && nameOrFile.size() < 6) {
    int i = 0;
    std::from_chars(nameOrFile.data(), nameOrFile.data() + nameOrFile.size(), i);
    return resolveScene(i);
  }
  // The path is used as given, not placed under the asset root. "test/cave.json" gets the name
  // "cave" and index -1, and that index lets the "name" inside the file replace it.
  if (nameOrFile.ends_with(".json")) {
    std::filesystem::path p(nameOrFile);
    return {p, p.string(), p.stem().string(), -1};
  }
  throw DataError("no scene named '" + std::string(nameOrFile) + "' in the build list");
}

// Only records the request; performLoad resolves it later, so a bad name shows up there and not at
// the caller. A second request before then replaces the first. The name is copied because the view
// may not live that long.
void World::loadScene(std::string_view nameOrFile) {
  m_pendingLoad = PendingLoad{std::string(nameOrFile), -1};
}

// The empty name marks a load by index, which is what performLoad tests for.
void World::loadScene(int buildIndex) { m_pendingLoad = PendingLoad{std::string(), buildIndex}; }

// Loads before it returns and lets a DataError reach the caller, whereas performLoad catches and
// logs it. Faults in the file are found before the old scene is unloaded.
void World::loadSceneNow(std::string_view nameOrFile) {
  SceneSource src = resolveScene(nameOrFile);
  nlohmann::json j = SceneFile::parse(SceneFile::read(src.file), src.label);
  buildScene(j, src.label, src.name, src.buildIndex);
}

// Takes the scene's text directly and reads no scene file. The name starts as the stem of the
// label, "intro" for "levels/intro.json"; with a negative index the "name" in the text replaces
// it.
void World::loadSceneFromText(const std::string& text, const std::string& fileLabel, int buildIndex) {
  nlohmann::json j = SceneFile::parse(text, fileLabel);
  buildScene(j, fileLabel, std::filesystem::path(fileLabel).stem().string(), buildIndex);
}

void World::performLoad(const PendingLoad& load) {
  // Asked during play: a bad name or file is logged and the current scene
  // runs on, so a broken button never leaves the player with nothing.
  try {
    // An empty name means the index counts. loadScene("") therefore ends up here with index -1 and
    // is reported as a missing build index.
    SceneSource src = load.nameOrFile.empty() ? resolveScene(load.buildIndex) : resolveScene(load.nameOrFile);
    nlohmann::json j = SceneFile::parse(SceneFile::read(src.file), src.label);
    buildScene(j, src.label, src.name, src.buildIndex);
    // Reached only when the load went through, so the text of a failed load stays until a later
    // one succeeds here.
    m_lastLoadError.clear();
  } catch (const DataError& e) {
    m_lastLoadError = e.what();
    log::error("scene load failed: " + logText(e.what(), kLogMessageBytes));
  }
}

// Resolves the name at once, parses on another thread and leaves the building to finishAsync. A
// name that does not resolve gives back an operation that is already done and carries the error;
// m_async is left alone, so a load under way goes on.
std::shared_ptr<AsyncLoad> World::loadSceneAsync(std::string_view nameOrFile) {
  auto op = std::make_shared<AsyncLoad>();
  try {
    SceneSource src = resolveScene(nameOrFile);
    op->m_name = src.name;
    op->m_file = src.label;
    op->m_buildIndex = src.buildIndex;
    // Local copies for the lambda to capture by value, since the worker can still be running after
    // this call has returned.
    std::filesystem::path file = src.file;
    std::string label = src.label;
    // Reading and parsing touch no engine state, so they run off the main thread.
    op->m_parse = std::async(std::launch::async, [file, label] {
      return std::make_shared<nlohmann::json>(SceneFile::parse(SceneFile::read(file), label));
    });
  } catch (const DataError& e) {
    op->m_error = e.what();
    op->m_done = true;
    log::error("scene load failed: " + logText(e.what(), kLogMessageBytes));
    return op;
  }
  if (m_async && !m_async->m_done) log::warning("a scene was already loading; the newer load replaces it");
  // There is one slot for a load in progress, and finishAsync looks at nothing else, so an
  // operation replaced here will not be built.
  m_async = op;
  return op;
}

// Needs m_async to be set. Progress has two marks: 0.9 when the worker has finished, 1 when the
// scene has been built or has failed.
void World::finishAsync() {
  AsyncLoad& op = *m_async;
  // A wait of zero seconds only asks for the state, so a slow parse does not hold up the frame. A
  // parse that threw counts as ready too and also moves to 0.9.
  if (op.m_parse.valid() && op.m_parse.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
      op.m_progress < 0.9f)
    op.m_progress = 0.9f;
  // While allowSceneActivation is false the operation rests at 0.9 with its parsed data, and the
  // current scene plays on.
  if (op.m_progress < 0.9f || !op.allowSceneActivation) return;
  // Empties the slot before the scene is built, so a creation step can start another asynchronous
  // load without this one clearing it. The local pointer keeps op alive to the end, even if nobody
  // else holds it.
  auto async = std::move(m_async);
  try {
    // Throws here if reading or parsing failed; the scene is then not touched.
    std::shared_ptr<nlohmann::json> j = op.m_parse.get();
    buildScene(*j, op.m_file, op.m_name, op.m_buildIndex);
  } catch (const DataError& e) {
    op.m_error = e.what();
    m_lastLoadError = e.what();
    log::error("scene load failed: " + logText(e.what(), kLogMessageBytes));
  }
  // Set after a failure as well, so done does not mean loaded: m_error tells the two apart.
  op.m_progress = 1.f;
  op.m_done = true;
}

// Takes the scene down in stages: deactivation for the live roots, destroy hooks for all roots,
// then the objects themselves. Each stage covers every root before the next begins, so a hook may
// still look at objects of another root.
void World::unloadScene() {
  if (!m_scene) return;
  // m_scene is empty from here on, so code run by the hooks finds no current scene.
  std::unique_ptr<Scene> old = std::move(m_scene);
  // Hooks first, while every object of the scene still exists.
  for (auto& r : old->m_roots)
    if (r->m_live) runDeactivation(*r);
  for (auto& r : old->m_roots) destroyHooks(*r);
  old->m_roots.clear();
  // Cleared once the objects are gone, so that nothing queued for the old scene is left for the
  // next one, including what the hooks added.
  m_startQueue.clear();
  // The systems hear of it last, when the objects of the scene have already been destroyed.
  for (auto& s : m_systems) s->sceneUnloaded(*this);
}

// Builds the whole new scene beside the running one and swaps only when it is complete. A
// DataError from the checks, the objects or the fixups leaves the old scene as it was. After the
// swap come the clocks and then the activation of the roots.
void World::buildScene(const nlohmann::json& j, const std::string& label, std::string name, int buildIndex) {
  LoadContext ctx(*this, label);
  if (!j.is_object()) ctx.fail("expected an object with \"objects\"");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "name" && it.key() != "objects") {
      ctx.push(it.key());
      ctx.fail("unknown key '" + it.key() + "' (a scene has \"name\" and \"objects\")");
    }
  if (j.contains("name")) {
    if (!j["name"].is_string()) {
      ctx.push("name");
      ctx.fail("expected a string");
    }
    // The build list names its scenes; a file loaded on its own names itself.
    if (buildIndex < 0) name = j["name"].get<std::string>();
  }
  if (!j.contains("objects") || !j["objects"].is_array()) ctx.fail("expected \"objects\": [...]");
  std::vector<std::unique_ptr<Object>> built;
  // Kept beside built because the owning pointers are moved into the scene further down; these
  // still lead to the same objects for the fixups and the activation.
  std::vector<Object*> roots;
  ctx.push("objects");
  const auto& objs = j["objects"];
  for (std::size_t i = 0; i < objs.size(); ++i) {
    ctx.push(i);
    built.push_back(buildObject(objs[i], ctx, nullptr, false));
    roots.push_back(built.back().get());
    ctx.pop();
  }
  ctx.pop();
  ctx.setRoots(&roots);
  // Runs after the last root is built, so a reference can lead to an object that comes later in
  // the file.
  ctx.runFixups();

  // The new scene is complete; only now does the old one go.
  unloadScene();
  // After the unload, so a fault noted by the old scene's hooks is dropped as well.
  m_dataFault.clear();
  // A scene load is the one moment a checkpoint's disk work cannot cost a frame of play.
  Prefs::checkpoint();
  // The scene must exist before the roots are added, since addRoot is handed a pointer to it.
  m_scene = std::make_unique<Scene>(std::move(name), buildIndex);
  for (auto& r : built) addRoot(std::move(r), m_scene.get());
  m_levelLoadTime = m_time.time;
  m_time.timeSinceLevelLoad = 0.0;
  // Time saved up under the old scene must not run as fixed steps in the new one.
  m_fixedAccumulator = 0.0;
  // Every root is active in the hierarchy before the first creation step,
  // so lookups by name during creation see the whole scene.
  std::vector<Ref<Object>> refs(roots.begin(), roots.end());
  // Works from its own list of the roots the file made, so objects that a creation step adds are
  // not part of this pass.
  activateRoots(refs);
}

// Gives the template's prototype tree, reading the file on first use. The cache owns the tree and
// callers get a reference to clone from. The key is the path exactly as written, so two spellings
// of one file are two entries.
Object& World::loadTemplate(const std::string& assetPath) {
  auto it = m_templates.find(assetPath);
  if (it != m_templates.end()) return *it->second;
  if (!SceneFile::safeAssetPath(assetPath))
    throw DataError(assetPath + ": a template path must be relative to the assets folder, without '..'");
  // A finished template is found in the cache above, so a path still on this list is being built
  // further up the call chain. If a.json uses b.json and b.json uses a.json, the list is [a, b]
  // when a is asked for again.
  if (std::find(m_templatesLoading.begin(), m_templatesLoading.end(), assetPath) != m_templatesLoading.end())
    throw DataError(assetPath + ": the template includes itself");
  m_templatesLoading.push_back(assetPath);
  // Removes the entry on a throw too; left behind, it would make the next try report a template
  // that includes itself. Nested loads end before outer ones, so the last entry is this call's
  // own.
  struct Pop {
    std::vector<std::string>& v;
    ~Pop() { v.pop_back(); }
  } pop{m_templatesLoading};

  nlohmann::json j = SceneFile::parse(SceneFile::read(m_settings.assetRoot / assetPath), assetPath);
  LoadContext ctx(*this, assetPath);
  if (!j.is_object() || !j.contains("object") || j.size() != 1) ctx.fail("expected {\"object\": {...}}");
  ctx.push("object");
  std::unique_ptr<Object> root = buildObject(j["object"], ctx, nullptr, true);
  ctx.pop();
  std::vector<Object*> roots{root.get()};
  ctx.setRoots(&roots);
  ctx.runFixups();
  Object& ref = *root;
  // Stored only after the fixups, so a template that fails is not cached and is read again next
  // time. The reference was taken before the move and still holds, as only the pointer moves.
  m_templates.emplace(assetPath, std::move(root));
  return ref;
}

// The result matters to applyOverrides, where the key comes from the file. buildObject passes only
// the six known keys and ignores it.
bool World::loadObjectProperty(Object& o, std::string_view key, const nlohmann::json& v, LoadContext& ctx) {
  if (key == "name") {
    FieldTraits<std::string>::load(o.m_name, v, ctx);
  } else if (key == "tag") {
    FieldTraits<std::string>::load(o.m_tag, v, ctx);
  } else if (key == "active") {
    FieldTraits<bool>::load(o.m_active, v, ctx);
  } else if (key == "position") {
    FieldTraits<glm::vec3>::load(o.m_localPosition, v, ctx);
  } else if (key == "rotation") {
    FieldTraits<glm::quat>::load(o.m_localRotation, v, ctx);
  } else if (key == "scale") {
    if (v.is_number())
      o.m_localScale = glm::vec3(loadFloat(v, ctx));
    else
      FieldTraits<glm::vec3>::load(o.m_localScale, v, ctx);
  } else {
    return false;
  }
  return true;
}

// In "Door/Handle.position" the owner is the child "Door", the target "Handle" and the member
// "position". The owner's components are searched for "Handle" first, then its children. The
// properties of o itself cannot be set this way; they are keys of the object beside "overrides".
void World::applyOverrides(Object& o, const nlohmann::json& overrides, LoadContext& ctx) {
  // Keys: "[Child/Path/]Component.field" sets a field of that object's first
  // component of the type; "[Child/Path/]Child.property" sets name, tag,
  // active, position, rotation or scale of a named child. A component type
  // wins over a child of the same name.
  static const char* kForm =
      "an override key is \"[Child/Path/]Component.field\" or \"[Child/Path/]Child.position\"";
  if (!overrides.is_object()) ctx.fail(std::string("expected an object; ") + kForm);
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    const std::string& key = it.key();
    ctx.pushQuoted(key);
    auto slash = key.rfind('/');
    std::string_view last =
        slash == std::string::npos ? std::string_view(key) : std::string_view(key).substr(slash + 1);
    auto dot = last.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == last.size()) ctx.fail(kForm);
    std::string_view target = last.substr(0, dot);
    std::string_view member = last.substr(dot + 1);
    Object* owner = &o;
    if (slash != std::string::npos) {
      // The path is followed from o, not from the scene, so an override reaches only into its own
      // object's tree.
      owner = o.findChild(std::string_view(key).substr(0, slash)).get();
      if (owner == nullptr) ctx.fail("'" + o.name() + "' has no child '" + key.substr(0, slash) + "'");
    }
    Component* comp = nullptr;
    for (const auto& c : owner->m_components)
      if (c->m_type != nullptr && c->m_type->name == target) {
        comp = c.get();
        break;
      }
    if (comp != nullptr) {
      if (member == "enabled") {
        FieldTraits<bool>::load(comp->m_enabled, it.value(), ctx);
      } else {
        const FieldInfo* f = comp->m_type->findField(member);
        if (f == nullptr) ctx.fail(std::string(target) + " has no field '" + std::string(member) + "'");
        f->load(*comp, it.value(), ctx);
      }
    } else if (Object* child = owner->findChild(target).get(); child != nullptr) {
      if (!loadObjectProperty(*child, member, it.value(), ctx))
        ctx.fail("an object has no property '" + std::string(member) +
                 "' (name, tag, active, position, rotation or scale)");
    } else if (TypeRegistry::instance().find(target) != nullptr) {
      ctx.fail("'" + owner->name() + "' has no " + std::string(target) + " component");
    } else {
      ctx.fail("'" + owner->name() + "' has no component or child named '" + std::string(target) + "'");
    }
    ctx.pop();
  }
}

// Turns one JSON object into an Object with its subtree, either from scratch or as a copy of a
// template. Unknown keys are refused before anything is created, so a misspelt key stops the load
// instead of being lost.
std::unique_ptr<Object> World::buildObject(const nlohmann::json& j, LoadContext& ctx, Object* parent,
                                           bool prototype) {
  if (!j.is_object()) ctx.fail("expected an object");
  if (++ctx.depth > SceneFile::kMaxDepth / 2) ctx.fail("objects nested too deeply");
  struct Depth {
    int& d;
    ~Depth() { --d; }
  } depthGuard{ctx.depth};

  for (auto it = j.begin(); it != j.end(); ++it)
    if (!kObjectKeys.contains(it.key())) {
      ctx.push(it.key());
      ctx.fail("unknown key '" + it.key() + "'");
    }

  if (j.contains("derived") && !j["derived"].is_boolean()) {
    ctx.push("derived");
    ctx.fail("expected true or false");
  }

  std::unique_ptr<Object> o;
  if (j.contains("template")) {
    // What a template brings is changed through "overrides" alone, so the two ways of filling an
    // object do not mix.
    for (const char* k : {"components", "children"})
      if (j.contains(k)) {
        ctx.push(k);
        ctx.fail("an object made from a template takes no components or children of its own");
      }
    ctx.push("template");
    if (!j["template"].is_string()) ctx.fail("expected a template path");
    Object& t = ctx.loadTemplate(j["template"].get<std::string>());
    ctx.pop();
    CloneMap map;
    o.reset(&cloneTree(t, parent, map, prototype));
    copyTreeFields(t, *o, map);
  } else {
    if (!j.contains("name")) ctx.fail("an object needs a \"name\"");
    ctx.push("name");
    if (!j["name"].is_string()) ctx.fail("expected a string");
    ctx.pop();
    o.reset(&newObject(j["name"].get<std::string>(), prototype));
    o->m_parent = parent;
  }
  // Goes by this list, not by the order in the file. "name" was already used to create a plain
  // object; for a template copy this is where it gets its own.
  for (const char* key : {"name", "tag", "active", "position", "rotation", "scale"})
    if (j.contains(key)) {
      ctx.push(key);
      loadObjectProperty(*o, key, j[key], ctx);
      ctx.pop();
    }
  if (j.contains("overrides")) {
    ctx.push("overrides");
    if (!j.contains("template")) ctx.fail("only an object made from a template takes \"overrides\"");
    applyOverrides(*o, j["overrides"], ctx);
    ctx.pop();
  }

  if (j.contains("components")) {
    ctx.push("components");
    const auto& comps = j["components"];
    if (!comps.is_array()) ctx.fail("expected an array");
    for (std::size_t i = 0; i < comps.size(); ++i) {
      ctx.push(i);
      const auto& cj = comps[i];
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
        ctx.fail("a component needs a \"type\"");
      std::string typeName = cj["type"].get<std::string>();
      const TypeInfo* type = TypeRegistry::instance().find(typeName);
      if (type == nullptr) {
        ctx.push("type");
        ctx.fail("unknown component type '" + typeName + "'");
      }
      if (!type->create) {
        ctx.push("type");
        ctx.fail("component type '" + typeName + "' cannot be created (abstract)");
      }
      // The component gets its owner and type and joins the object before its fields are read, so
      // a field loader works on one that is already attached.
      auto c = type->create();
      c->m_object = o.get();
      c->m_type = type;
      Component& comp = *c;
      o->m_components.push_back(std::move(c));
      for (auto it = cj.begin(); it != cj.end(); ++it) {
        if (it.key() == "type") continue;
        ctx.push(it.key());
        if (it.key() == "enabled") {
          FieldTraits<bool>::load(comp.m_enabled, it.value(), ctx);
        } else {
          const FieldInfo* f = type->findField(it.key());
          if (f == nullptr) ctx.fail(typeName + " has no field '" + it.key() + "'");
          f->load(comp, it.value(), ctx);
        }
        ctx.pop();
      }
      ctx.pop();
    }
    ctx.pop();
  }

  if (j.contains("children")) {
    ctx.push("children");
    const auto& kids = j["children"];
    if (!kids.is_array()) ctx.fail("expected an array");
    for (std::size_t i = 0; i < kids.size(); ++i) {
      ctx.push(i);
      // Each child is complete, with its own components and children, before the next is begun,
      // and the order of the file is kept.
      o->m_children.push_back(buildObject(kids[i], ctx, o.get(), prototype));
      ctx.pop();
    }
    ctx.pop();
  }
  return o;
}

}  // namespace engine
