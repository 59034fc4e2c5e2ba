#pragma once
// How each field type reads from scene data and copies with an object.
// FieldTraits<F> gives name(), load(F&, json, LoadContext&) and
// copy(F& dst, const F& src, const CloneMap&). Modules specialise it for their
// own types (assets looked up by name, UI events).

#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Handle.h"

namespace engine {

class Object;
class Component;
class World;
class Scene;

// Bad scene or template data: the message names the file and the JSON path.
class DataError : public std::runtime_error {
 public:
  explicit DataError(const std::string& what) : std::runtime_error(what) {}
};

// Whether a number read from a data file can be held by a float: finite and within float range (a
// larger one would become infinity, and then NaN in whatever it is mixed into).
inline bool fitsFloat(double v) {
  return std::isfinite(v) && std::abs(v) <= std::numeric_limits<float>::max();
}

// Maps the instances of an original subtree to their copies while copying.
class CloneMap {
 public:
  void add(const Instance& original, Instance& copy) { m_map[key(original)] = &copy; }
  template <class T>
  Ref<T> remap(const Ref<T>& r) const {
    auto it = m_map.find((std::uint64_t(r.index()) << 32) | r.generation());
    if (it == m_map.end()) return r;
    return Ref<T>(static_cast<T*>(it->second));
  }

 private:
  static std::uint64_t key(const Instance& i) {
    return (std::uint64_t(i.handleIndex()) << 32) | i.handleGeneration();
  }
  std::unordered_map<std::uint64_t, Instance*> m_map;
};

// State of one file being loaded: where we are in it, and the object
// references still to resolve once every object of the file exists.
class LoadContext {
 public:
  LoadContext(World& world, std::string file) : m_world(world), m_file(std::move(file)) {}

  World& world() const { return m_world; }
  const std::string& file() const { return m_file; }

  void push(std::string_view key);
  void push(std::size_t index);
  // A key holding '.' or '/' (an override path), written ["key"] in the JSON path.
  void pushQuoted(std::string_view key);
  void pop() { m_path.pop_back(); }
  std::string jsonPath() const;
  [[noreturn]] void fail(const std::string& message) const;

  // The roots of this file, for object paths "Root/Child".
  void setRoots(const std::vector<Object*>* roots) { m_roots = roots; }
  Object* resolve(std::string_view path) const;

  // Run after all objects of the file exist. fail() inside a fixup names the
  // JSON path that was current when it was deferred.
  void defer(std::function<void(LoadContext&)> fixup);
  void runFixups();

  // A template by asset path, loaded once and cached.
  Object& loadTemplate(const std::string& assetPath);

  int depth = 0;

 private:
  World& m_world;
  std::string m_file;
  std::vector<std::string> m_path;
  const std::vector<Object*>* m_roots = nullptr;
  std::vector<std::pair<std::vector<std::string>, std::function<void(LoadContext&)>>> m_fixups;
};

template <class F, class Enable = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
  static const char* name() { return "bool"; }
  static void load(bool& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.fail("expected true or false");
    out = j.get<bool>();
  }
  static void copy(bool& d, const bool& s, const CloneMap&) { d = s; }
};

template <>
struct FieldTraits<int> {
  static const char* name() { return "int"; }
  static void load(int& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_number_integer()) ctx.fail("expected a whole number");
    auto v = j.get<std::int64_t>();
    if (j.is_number_unsigned() && j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max()))
      ctx.fail("number out of the 32-bit range");
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      ctx.fail("number out of the 32-bit range");
    out = static_cast<int>(v);
  }
  static void copy(int& d, const int& s, const CloneMap&) { d = s; }
};

float loadFloat(const nlohmann::json& j, LoadContext& ctx);
// Euler angles in degrees, applied z, then x, then y about the object's own axes.
glm::quat eulerDegrees(const glm::vec3& degrees);

template <>
struct FieldTraits<float> {
  static const char* name() { return "float"; }
  static void load(float& out, const nlohmann::json& j, LoadContext& ctx) { out = loadFloat(j, ctx); }
  static void copy(float& d, const float& s, const CloneMap&) { d = s; }
};

template <>
struct FieldTraits<std::string> {
  static const char* name() { return "string"; }
  static void load(std::string& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail("expected a string");
    out = j.get<std::string>();
  }
  static void copy(std::string& d, const std::string& s, const CloneMap&) { d = s; }
};

template <int N>
void loadVector(float* out, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_array() || j.size() != N) ctx.fail("expected an array of " + std::to_string(N) + " numbers");
  for (int i = 0; i < N; ++i) {
    ctx.push(static_cast<std::size_t>(i));
    out[i] = loadFloat(j[static_cast<std::size_t>(i)], ctx);
    ctx.pop();
  }
}

template <>
struct FieldTraits<glm::vec2> {
  static const char* name() { return "vec2"; }
  static void load(glm::vec2& out, const nlohmann::json& j, LoadContext& ctx) {
    loadVector<2>(&out.x, j, ctx);
  }
  static void copy(glm::vec2& d, const glm::vec2& s, const CloneMap&) { d = s; }
};
template <>
struct FieldTraits<glm::vec3> {
  static const char* name() { return "vec3"; }
  static void load(glm::vec3& out, const nlohmann::json& j, LoadContext& ctx) {
    loadVector<3>(&out.x, j, ctx);
  }
  static void copy(glm::vec3& d, const glm::vec3& s, const CloneMap&) { d = s; }
};
// Colours and 4-vectors: [r, g, b], [r, g, b, a] or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<glm::vec4> {
  static const char* name() { return "color"; }
  static void load(glm::vec4& out, const nlohmann::json& j, LoadContext& ctx);
  static void copy(glm::vec4& d, const glm::vec4& s, const CloneMap&) { d = s; }
};
// Rotations: Euler angles in degrees [x, y, z].
template <>
struct FieldTraits<glm::quat> {
  static const char* name() { return "euler"; }
  static void load(glm::quat& out, const nlohmann::json& j, LoadContext& ctx);
  static void copy(glm::quat& d, const glm::quat& s, const CloneMap&) { d = s; }
};

template <class E>
struct FieldTraits<std::vector<E>> {
  static std::string name() { return std::string("list of ") + FieldTraits<E>::name(); }
  static void load(std::vector<E>& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) ctx.fail("expected an array");
    out.clear();
    out.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      ctx.push(i);
      FieldTraits<E>::load(out[i], j[i], ctx);
      ctx.pop();
    }
  }
  static void copy(std::vector<E>& d, const std::vector<E>& s, const CloneMap& map) {
    d.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) FieldTraits<E>::copy(d[i], s[i], map);
  }
};

// Object references: "Root/Child" within the file, null, or
// {"template": "templates/x.json"} for a template.
Object* resolveObjectField(const nlohmann::json& j, LoadContext& ctx, bool& deferred,
                           std::function<void(Object*)> assign);

template <>
struct FieldTraits<Ref<Object>> {
  static const char* name() { return "object"; }
  static void load(Ref<Object>& out, const nlohmann::json& j, LoadContext& ctx);
  static void copy(Ref<Object>& d, const Ref<Object>& s, const CloneMap& map);
};

// A component reference: the path of an object that carries one. The first
// component of the object that `pick` accepts; fails naming the object.
Component* componentOnObject(Object& object, const std::function<bool(Component&)>& pick, LoadContext& ctx,
                             const std::string& typeName);

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static std::string name() { return typeNameOf(typeid(T)); }
  static void load(Ref<T>& out, const nlohmann::json& j, LoadContext& ctx) {
    out = nullptr;
    bool deferred = false;
    Ref<T>* slot = &out;
    auto assign = [slot, &ctx](Object* o) {
      if (o == nullptr) return;
      Component* c = componentOnObject(
          *o, [](Component& comp) { return dynamic_cast<T*>(&comp) != nullptr; }, ctx, typeNameOf(typeid(T)));
      *slot = Ref<T>(dynamic_cast<T*>(c));
    };
    Object* now = resolveObjectField(j, ctx, deferred, assign);
    if (!deferred) assign(now);
  }
  static void copy(Ref<T>& d, const Ref<T>& s, const CloneMap& map) { d = map.remap(s); }
};

// Assets found by name: any type with a static findByName(name) -> shared_ptr.
template <class R>
concept NamedAsset = requires(const std::string& n) {
  { R::findByName(n) } -> std::convertible_to<std::shared_ptr<R>>;
  { R::kAssetKind } -> std::convertible_to<const char*>;
};

template <NamedAsset R>
struct FieldTraits<std::shared_ptr<R>> {
  static const char* name() { return R::kAssetKind; }
  static void load(std::shared_ptr<R>& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
      out.reset();
      return;
    }
    if (!j.is_string()) ctx.fail(std::string("expected the name of a ") + R::kAssetKind);
    out = R::findByName(j.get<std::string>());
    if (!out) ctx.fail(std::string("no ") + R::kAssetKind + " named '" + j.get<std::string>() + "'");
  }
  static void copy(std::shared_ptr<R>& d, const std::shared_ptr<R>& s, const CloneMap&) { d = s; }
};

}  // namespace engine
