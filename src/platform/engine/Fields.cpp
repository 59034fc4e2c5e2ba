/*
 * Turns JSON values into field values while a file loads, and reports bad data with its place in
 * the file. Loaders keep LoadContext's path in step with push() and pop(), so that fail() can name
 * the value at fault. An object path may name something not yet built, so resolveObjectField()
 * queues a fixup for it, and runFixups() later resolves it through the roots, which setRoots()
 * must have supplied by then.
 */
#include "platform/engine/Fields.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/World.h"

namespace engine {

void LoadContext::push(std::string_view key) { m_path.push_back("." + std::string(key)); }
void LoadContext::pushQuoted(std::string_view key) { m_path.push_back("[\"" + std::string(key) + "\"]"); }
void LoadContext::push(std::size_t index) { m_path.push_back("[" + std::to_string(index) + "]"); }

// After push("objects"), push(2) and pushQuoted("a/b.c") this gives $.objects[2]["a/b.c"]; with
// nothing pushed it is just $.
std::string LoadContext::jsonPath() const {
  std::string s = "$";
  for (const auto& p : m_path) s += p;
  return s;
}

void LoadContext::fail(const std::string& message) const {
  throw DataError(m_file + ": " + jsonPath() + ": " + message);
}

Object* LoadContext::resolve(std::string_view path) const {
  if (m_roots == nullptr || path.empty()) return nullptr;
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (Object* r : *m_roots) {
    if (r->name() != first) continue;
    if (slash == std::string_view::npos) return r;
    // Root names may repeat: when this root lacks the child, a later root of the same name is
    // tried.
    if (Object* o = r->findChild(path.substr(slash + 1)).get()) return o;
  }
  return nullptr;
}

void LoadContext::defer(std::function<void(LoadContext&)> fixup) {
  m_fixups.emplace_back(m_path, std::move(fixup));
}

void LoadContext::runFixups() {
  // The list is moved out so that a fixup calling defer() cannot disturb the loop; what it adds
  // waits for the next runFixups().
  auto fixups = std::move(m_fixups);
  m_fixups.clear();
  auto saved = m_path;
  for (auto& [path, fn] : fixups) {
    m_path = path;
    fn(*this);
  }
  m_path = saved;
}

Object& LoadContext::loadTemplate(const std::string& assetPath) {
  try {
    return m_world.loadTemplate(assetPath);
  } catch (const DataError& e) {
    fail(std::string("in template '") + assetPath + "': " + e.what());
  }
}

float loadFloat(const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_number()) ctx.fail("expected a number");
  double v = j.get<double>();
  // Checked as a double, before the cast: 1e39 is finite here but above float's limit of about
  // 3.4e38.
  if (!fitsFloat(v)) ctx.fail("number is not finite or beyond float range");
  return static_cast<float>(v);
}

void FieldTraits<glm::vec4>::load(glm::vec4& out, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    auto hex = [&](std::size_t at) {
      auto digit = [&](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        ctx.fail("bad colour '" + s + "': use #rrggbb or #rrggbbaa");
      };
      return static_cast<float>(digit(s[at]) * 16 + digit(s[at + 1])) / 255.f;
    };
    // The length is checked before hex() indexes the string. "#ff8000" gives 255/255, 128/255 and
    // 0, about (1, 0.5, 0), with alpha 1.
    if (s.size() != 7 && s.size() != 9) ctx.fail("bad colour '" + s + "': use #rrggbb or #rrggbbaa");
    if (s[0] != '#') ctx.fail("bad colour '" + s + "': use #rrggbb or #rrggbbaa");
    out = glm::vec4(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f);
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    ctx.fail("expected [r, g, b], [r, g, b, a] or \"#rrggbb\"");
  // Alpha starts at 1, so a colour of three numbers is opaque.
  float v[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < j.size(); ++i) {
    ctx.push(i);
    v[i] = loadFloat(j[i], ctx);
    ctx.pop();
  }
  out = glm::vec4(v[0], v[1], v[2], v[3]);
}

glm::quat eulerDegrees(const glm::vec3& e) {
  glm::vec3 r = glm::radians(e);
  // z, then x, then y, about the object's own axes.
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

void FieldTraits<glm::quat>::load(glm::quat& out, const nlohmann::json& j, LoadContext& ctx) {
  glm::vec3 e;
  loadVector<3>(&e.x, j, ctx);
  out = eulerDegrees(e);
}

// A null result has two meanings, told apart by deferred: false is a JSON null, true is a path
// whose object reaches assign later. A template is loaded at once and returned, without calling
// assign.
Object* resolveObjectField(const nlohmann::json& j, LoadContext& ctx, bool& deferred,
                           std::function<void(Object*)> assign) {
  deferred = false;
  if (j.is_null()) return nullptr;
  if (j.is_object()) {
    if (j.size() != 1 || !j.contains("template") || !j["template"].is_string())
      ctx.fail("expected an object path, null, or {\"template\": \"path\"}");
    ctx.push("template");
    Object& t = ctx.loadTemplate(j["template"].get<std::string>());
    ctx.pop();
    return &t;
  }
  if (!j.is_string()) ctx.fail("expected an object path, null, or {\"template\": \"path\"}");
  std::string path = j.get<std::string>();
  deferred = true;
  ctx.defer([path, assign = std::move(assign)](LoadContext& c) {
    Object* o = c.resolve(path);
    if (o == nullptr) c.fail("no object at path '" + path + "'");
    assign(o);
  });
  return nullptr;
}

Component* componentOnObject(Object& object, const std::function<bool(Component&)>& pick, LoadContext& ctx,
                             const std::string& typeName) {
  for (const auto& c : object.components())
    if (pick(*c)) return c.get();
  ctx.fail("object '" + object.name() + "' has no " + typeName);
}

void FieldTraits<Ref<Object>>::load(Ref<Object>& out, const nlohmann::json& j, LoadContext& ctx) {
  out = nullptr;
  bool deferred = false;
  // The fixup writes through this address later, so the field must not move before runFixups().
  // The list loader sizes its vector before loading the elements, which keeps their addresses
  // steady.
  Ref<Object>* slot = &out;
  Object* now = resolveObjectField(j, ctx, deferred, [slot](Object* o) { *slot = Ref<Object>(o); });
  if (!deferred) out = Ref<Object>(now);
}

// A reference into the copied subtree becomes one to the copy; a reference to anything outside it
// keeps its target.
void FieldTraits<Ref<Object>>::copy(Ref<Object>& d, const Ref<Object>& s, const CloneMap& map) {
  d = map.remap(s);
}

}  // namespace engine
