#pragma once
// Field types of the world actors that scene data must keep in range or may
// not set at all. Each reads and writes like the plain value it wraps.

#include <string>
#include <vector>

#include "platform/engine/Fields.h"
#include "platform/engine/Object.h"
#include "platform/physics/Collision.h"

namespace world {

// A whole number of 1 or more: grid sizes and frame rates of the flipbooks,
// which divide by it or wait for its inverse.
class PositiveInt {
 public:
  constexpr PositiveInt(int value = 1) : m_value(value) {}
  constexpr operator int() const { return m_value; }

 private:
  int m_value;
};

// An array of transforms whose length the scene data gives, either as the
// number of entries (filled in code) or as the entries themselves.
struct TransformArray : std::vector<engine::Ref<engine::Object>> {
  using std::vector<engine::Ref<engine::Object>>::vector;
};

}  // namespace world

namespace engine {

template <>
struct FieldTraits<world::PositiveInt> {
  static const char* name() { return "int (1 or more)"; }
  static void load(world::PositiveInt& out, const nlohmann::json& j, LoadContext& ctx) {
    int v = 0;
    FieldTraits<int>::load(v, j, ctx);
    if (v < 1) ctx.fail(std::to_string(v) + " must be 1 or more");
    out = v;
  }
  static void copy(world::PositiveInt& d, const world::PositiveInt& s, const CloneMap&) { d = s; }
};

template <>
struct FieldTraits<world::TransformArray> {
  static const char* name() { return "list of object (or its length)"; }
  static void load(world::TransformArray& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_number_integer()) {
      int n = 0;
      FieldTraits<int>::load(n, j, ctx);
      if (n < 0 || n > 100000) ctx.fail("a length must be between 0 and 100000");
      out.assign(static_cast<std::size_t>(n), Ref<Object>());
      return;
    }
    FieldTraits<std::vector<Ref<Object>>>::load(out, j, ctx);
  }
  static void copy(world::TransformArray& d, const world::TransformArray& s, const CloneMap& map) {
    FieldTraits<std::vector<Ref<Object>>>::copy(d, s, map);
  }
};

// The last ray hit of a sensor is working state: listed with the fields,
// never set by scene data.
template <>
struct FieldTraits<RaycastHit> {
  static const char* name() { return "ray hit (working state)"; }
  static void load(RaycastHit&, const nlohmann::json&, LoadContext& ctx) {
    ctx.fail("the ray hit is filled by the sensor's cast, not by scene data");
  }
  static void copy(RaycastHit& d, const RaycastHit&, const CloneMap&) { d = RaycastHit{}; }
};

}  // namespace engine
