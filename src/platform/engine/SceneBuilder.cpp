// Objects from parsed scene data; see SceneBuilder.h.

#include "platform/engine/SceneBuilder.h"

#include <set>

#include "platform/engine/SceneFile.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

namespace engine {

namespace {

// "derived": true marks an object a tool wrote (and writes again); nothing
// in the game reads it.
const std::set<std::string, std::less<>> kObjectKeys = {"name",     "tag",       "active",   "position",
                                                        "rotation", "scale",     "children", "components",
                                                        "template", "overrides", "derived"};

}  // namespace

// Checks the shape of the scene first, then builds each entry of "objects" as a root that is not a
// prototype. References are resolved only once all roots exist, so the order of the entries does
// not limit what they can refer to. A fault throws out of ctx.fail, and the roots built so far are
// freed with the local vector.
SceneBuilder::BuiltScene SceneBuilder::buildScene(const nlohmann::json& j, const std::string& label,
                                                  std::string name, int buildIndex) {
  LoadContext ctx(m_world, label);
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
  // Plain pointers to the objects that built owns. They stay good when the owning pointers are
  // moved into the result, because the objects themselves do not move.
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
  ctx.runFixups();

  return BuiltScene{std::move(name), std::move(built)};
}

// The file must hold the one key "object" and nothing else. The tree is built as prototypes, and
// its root is the only one handed to the fixups.
std::unique_ptr<Object> SceneBuilder::buildTemplate(const nlohmann::json& j, const std::string& assetPath) {
  LoadContext ctx(m_world, assetPath);
  if (!j.is_object() || !j.contains("object") || j.size() != 1) ctx.fail("expected {\"object\": {...}}");
  ctx.push("object");
  std::unique_ptr<Object> root = buildObject(j["object"], ctx, nullptr, true);
  ctx.pop();
  std::vector<Object*> roots{root.get()};
  ctx.setRoots(&roots);
  ctx.runFixups();
  return root;
}

// Returns false for an unknown key, so that the caller can word the error; a value of the wrong
// form fails in its loader instead.
bool SceneBuilder::loadObjectProperty(Object& o, std::string_view key, const nlohmann::json& v,
                                      LoadContext& ctx) {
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
    // A single number scales all three axes: 2 gives (2, 2, 2).
    if (v.is_number())
      o.m_localScale = glm::vec3(loadFloat(v, ctx));
    else
      FieldTraits<glm::vec3>::load(o.m_localScale, v, ctx);
  } else {
    return false;
  }
  // These three are written straight into the local transform, so the object has to be told of the
  // change; name, tag and active need no such call.
  if (key == "position" || key == "rotation" || key == "scale") o.transformChanged();
  return true;
}

// Splits each key at its last slash, then at the first dot after it. "Arm/Hand/Light.range" gives
// the path "Arm/Hand", the target "Light" and the member "range"; without a slash the owner is o
// itself. Dots in the path part do no harm, since only the last segment is searched for one.
void SceneBuilder::applyOverrides(Object& o, const nlohmann::json& overrides, LoadContext& ctx) {
  // Keys: "[Child/Path/]Component.field" sets a field of that object's first
  // component of the type; "[Child/Path/]Child.property" sets name, tag,
  // active, position, rotation or scale of a named child. A component type
  // wins over a child of the same name.
  static const char* kForm =
      "an override key is \"[Child/Path/]Component.field\" or \"[Child/Path/]Child.position\"";
  if (!overrides.is_object()) ctx.fail(std::string("expected an object; ") + kForm);
  // nlohmann::json walks its keys in sorted order, not in file order. "Arm.name" is therefore
  // applied before "Arm/Hand.position", as '.' sorts before '/'.
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    const std::string& key = it.key();
    ctx.pushQuoted(key);
    auto slash = key.rfind('/');
    std::string_view last =
        slash == std::string::npos ? std::string_view(key) : std::string_view(key).substr(slash + 1);
    auto dot = last.find('.');
    // Rejects "Light", ".range" and "Light.", which lack a dot, a target and a member.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == last.size()) ctx.fail(kForm);
    std::string_view target = last.substr(0, dot);
    std::string_view member = last.substr(dot + 1);
    Object* owner = &o;
    if (slash != std::string::npos) {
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
      // The flag sits in Component itself and is tested ahead of the type's fields, so a field
      // that is also called "enabled" cannot be reached from here.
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
      // The target is a known type that this owner lacks, which gets a clearer message than a
      // misspelt name.
      ctx.fail("'" + owner->name() + "' has no " + std::string(target) + " component");
    } else {
      ctx.fail("'" + owner->name() + "' has no component or child named '" + std::string(target) + "'");
    }
    ctx.pop();
  }
}

// Builds one object and, by calling itself, its subtree. The order is fixed: create or clone, own
// properties, overrides, components, children. The tree hangs from o all the way, so a fault at
// any depth frees what was built.
std::unique_ptr<Object> SceneBuilder::buildObject(const nlohmann::json& j, LoadContext& ctx, Object* parent,
                                                  bool prototype) {
  if (!j.is_object()) ctx.fail("expected an object");
  // The limit is 64 / 2 = 32, because each level of objects takes two levels of JSON: the object
  // and its "children" array. Counted from 0, the 32nd nested object passes and the 33rd fails.
  if (++ctx.depth > SceneFile::kMaxDepth / 2) ctx.fail("objects nested too deeply");
  // Takes the count back on every way out, exceptions included, so siblings do not add up: only
  // nesting counts.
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
    // o owns the clone before its fields are copied, so a throw during the copy still frees it.
    // Both calls share the map.
    o.reset(&m_world.cloneTree(t, parent, map, prototype));
    World::copyTreeFields(t, *o, map);
  } else {
    if (!j.contains("name")) ctx.fail("an object needs a \"name\"");
    ctx.push("name");
    if (!j["name"].is_string()) ctx.fail("expected a string");
    ctx.pop();
    o.reset(&m_world.newObject(j["name"].get<std::string>(), prototype));
    // cloneTree is given the parent, but newObject is not, so it is set here.
    o->m_parent = parent;
  }
  // For an object made from a template these replace the values copied from it, and they are in
  // place before the overrides run.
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
    loadComponents(*o, j["components"], ctx);
    ctx.pop();
  }

  if (j.contains("children")) {
    ctx.push("children");
    const auto& kids = j["children"];
    if (!kids.is_array()) ctx.fail("expected an array");
    for (std::size_t i = 0; i < kids.size(); ++i) {
      ctx.push(i);
      // The parent pointer handed down stays valid, as the object does not move when its owning
      // pointer is returned. The prototype flag holds for the whole subtree.
      o->m_children.push_back(buildObject(kids[i], ctx, o.get(), prototype));
      ctx.pop();
    }
    ctx.pop();
  }
  return o;
}

// Appends the components in file order, which decides which one an override finds when a type
// occurs twice.
void SceneBuilder::loadComponents(Object& o, const nlohmann::json& comps, LoadContext& ctx) {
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
    auto c = type->create();
    c->m_object = &o;
    c->setType(*type);
    // Taken before the move below empties c. It stays valid while the vector grows, since the
    // vector holds only pointers.
    Component& comp = *c;
    o.m_components.push_back(std::move(c));
    for (auto it = cj.begin(); it != cj.end(); ++it) {
      // Already used above to pick the type; looked up as a field it would fail the load.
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
}

}  // namespace engine
