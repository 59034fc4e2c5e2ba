#pragma once
// Field types whose values a scene file must keep in range: sizes, masses,
// widths and rates above zero or at least zero, an axis 0..2, and any float
// rule a component names (CheckedFloat<Rule>). They are checked when the file
// loads, so bad data is a load error naming the file and JSON path instead of
// a NaN that spreads through the solver or the renderer. Each reads and
// writes like the plain value it wraps.

#include <glm/glm.hpp>
#include <string>

#include "platform/engine/Fields.h"
#include "platform/engine/Object.h"  // before Fields.h, whose templates use it

namespace engine {

// A float that must satisfy Rule::ok (Rule::kText says how, for the error).
template <class Rule>
class CheckedFloat {
 public:
  constexpr CheckedFloat(float value = 0.f) : m_value(value) {}
  constexpr operator float() const { return m_value; }
  constexpr float value() const { return m_value; }

 private:
  float m_value;
};

struct PositiveRule {
  static bool ok(float v) { return v > 0.f; }
  static constexpr const char* kText = "must be greater than 0";
};
struct NonNegativeRule {
  static bool ok(float v) { return v >= 0.f; }
  static constexpr const char* kText = "must be 0 or more";
};

using PositiveFloat = CheckedFloat<PositiveRule>;
using NonNegativeFloat = CheckedFloat<NonNegativeRule>;

template <class Rule>
struct FieldTraits<CheckedFloat<Rule>> {
  static const char* name() { return "float"; }
  static void load(CheckedFloat<Rule>& out, const nlohmann::json& j, LoadContext& ctx) {
    float v = loadFloat(j, ctx);
    if (!Rule::ok(v)) ctx.fail(std::to_string(v) + " " + Rule::kText);
    out = v;
  }
  static void copy(CheckedFloat<Rule>& d, const CheckedFloat<Rule>& s, const CloneMap&) { d = s; }
};

// A size: every component above zero. It is a glm::vec3 in all other ways.
struct PositiveVec3 : glm::vec3 {
  constexpr PositiveVec3(const glm::vec3& v = glm::vec3(1.f)) : glm::vec3(v) {}
  constexpr PositiveVec3(float x, float y, float z) : glm::vec3(x, y, z) {}
};

template <>
struct FieldTraits<PositiveVec3> {
  static const char* name() { return "size"; }
  static void load(PositiveVec3& out, const nlohmann::json& j, LoadContext& ctx) {
    glm::vec3 v;
    loadVector<3>(&v.x, j, ctx);
    if (!(v.x > 0.f && v.y > 0.f && v.z > 0.f)) ctx.fail("every component of a size must be greater than 0");
    out = v;
  }
  static void copy(PositiveVec3& d, const PositiveVec3& s, const CloneMap&) { d = s; }
};

// An axis: 0 = X, 1 = Y, 2 = Z.
class Axis {
 public:
  constexpr Axis(int value = 1) : m_value(value) {}
  constexpr operator int() const { return m_value; }

 private:
  int m_value;
};

template <>
struct FieldTraits<Axis> {
  static const char* name() { return "axis"; }
  static void load(Axis& out, const nlohmann::json& j, LoadContext& ctx) {
    int v = 0;
    FieldTraits<int>::load(v, j, ctx);
    if (v < 0 || v > 2) ctx.fail("an axis is 0 (X), 1 (Y) or 2 (Z), not " + std::to_string(v));
    out = v;
  }
  static void copy(Axis& d, const Axis& s, const CloneMap&) { d = s; }
};

}  // namespace engine
