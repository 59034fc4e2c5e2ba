/*
 * Turns animation JSON into an AnimationSet and keeps the sets loaded by name in a process-wide
 * cache. The poses are read first, giving each part path an index, and the states after them,
 * because their keys are stored as indices into the poses. Reader carries the current JSON path
 * along, so that any check can throw an error saying where it failed. A set is returned only once
 * the whole text has passed.
 */
#include "platform/render/AnimationSet.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/engine/Fields.h"
#include "platform/render/RenderAssets.h"

namespace engine {

namespace {

// Built on first use. It holds strong references, so a set stays loaded until clearCache even when
// nobody uses it. There is no lock, so concurrent callers would need their own.
std::map<std::string, std::shared_ptr<AnimationSet>, std::less<>>& cache() {
  static std::map<std::string, std::shared_ptr<AnimationSet>, std::less<>> sets;
  return sets;
}

// Reads with a path for the error messages, like the scene loader's.
class Reader {
 public:
  explicit Reader(std::string label) : m_label(std::move(label)) {}
  // Joins the pushed steps into a message such as "label: $.poses.walk.LegL[1]: expected a
  // number". As it always throws, code that pushes a step just before failing needs no matching
  // pop.
  [[noreturn]] void fail(const std::string& what) const {
    std::string path = "$";
    for (const auto& p : m_path) path += p;
    throw DataError(m_label + ": " + path + ": " + what);
  }
  // Each push needs a pop on the path that succeeds, or later errors name the wrong place.
  void push(const std::string& key) { m_path.push_back("." + key); }
  void push(std::size_t i) { m_path.push_back("[" + std::to_string(i) + "]"); }
  void pop() { m_path.pop_back(); }
  float number(const nlohmann::json& j) const {
    if (!j.is_number()) fail("expected a number");
    const double v = j.get<double>();
    // Checked before narrowing: 1e39 is a fine double but lies beyond the float maximum of about
    // 3.4e38.
    if (!fitsFloat(v)) fail("expected a finite number within float range");
    return static_cast<float>(v);
  }
  glm::vec3 vec3(const nlohmann::json& j) {
    if (!j.is_array() || j.size() != 3) fail("expected an array of 3 numbers");
    glm::vec3 v;
    for (std::size_t i = 0; i < 3; ++i) {
      // The index goes on the path so that an error names the bad element, not just the array.
      push(i);
      v[static_cast<int>(i)] = number(j[i]);
      pop();
    }
    return v;
  }

 private:
  std::string m_label;
  std::vector<std::string> m_path;
};

}  // namespace

// Only successes are cached. A missing file is looked for again on the next call, and a bad one is
// read and throws again.
std::shared_ptr<AnimationSet> AnimationSet::findByName(const std::string& name) {
  auto& sets = cache();
  if (auto it = sets.find(name); it != sets.end()) return it->second;
  auto file = RenderAssets::file("animations", name, ".json");
  if (!file) return nullptr;
  auto text = RenderAssets::readText(*file);
  if (!text) return nullptr;
  auto set = fromText(name, *text, RenderAssets::label(*file));
  sets.emplace(name, set);
  return set;
}

// Drops just the cache's references: sets still held elsewhere live on, and the next findByName
// reads the file into a new object.
void AnimationSet::clearCache() { cache().clear(); }

int AnimationSet::findState(std::string_view name) const {
  for (std::size_t i = 0; i < m_states.size(); ++i)
    if (m_states[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<AnimationSet> AnimationSet::fromText(const std::string& name, const std::string& text,
                                                     const std::string& label) {
  Reader r(label);
  // With exceptions turned off, bad syntax gives a discarded value, which is then reported as a
  // DataError like other faults.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) r.fail("not valid JSON");
  if (!j.is_object()) r.fail("expected an object with \"poses\" and \"states\"");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "poses" && it.key() != "states") {
      r.push(it.key());
      r.fail("unknown key '" + it.key() + "'");
    }
  auto set = std::make_shared<AnimationSet>();
  set->m_name = name;

  // Gives a path its index when first met, so poses that name the same part share one entry. The
  // default JSON object iterates in key order: in the header's example "stride_left" lists Body
  // before LegL, making them 0 and 1.
  auto partIndex = [&](const std::string& path) {
    auto it = std::find(set->m_parts.begin(), set->m_parts.end(), path);
    if (it != set->m_parts.end()) return static_cast<int>(it - set->m_parts.begin());
    set->m_parts.push_back(path);
    return static_cast<int>(set->m_parts.size() - 1);
  };

  r.push("poses");
  // The conditional yields a temporary, which the const reference keeps alive. Missing poses count
  // as empty, though a state's key then finds no pose and fails.
  const auto& poses = j.contains("poses") ? j["poses"] : nlohmann::json::object();
  if (!poses.is_object()) r.fail("expected an object of named poses");
  for (auto it = poses.begin(); it != poses.end(); ++it) {
    r.push(it.key());
    if (!it.value().is_object()) r.fail("expected an object of parts");
    Pose pose;
    pose.name = it.key();
    for (auto p = it.value().begin(); p != it.value().end(); ++p) {
      r.push(p.key());
      if (p.key().empty()) r.fail("a part needs a path");
      PartPose pp;
      pp.part = partIndex(p.key());
      // A bare array is short for a rotation alone; the offset stays zero.
      if (p.value().is_array()) {
        pp.euler = r.vec3(p.value());
      } else if (p.value().is_object()) {
        for (auto f = p.value().begin(); f != p.value().end(); ++f) {
          r.push(f.key());
          if (f.key() == "rotation")
            pp.euler = r.vec3(f.value());
          else if (f.key() == "position")
            pp.offset = r.vec3(f.value());
          else
            r.fail("unknown key '" + f.key() + "' (a part takes \"rotation\" and \"position\")");
          r.pop();
        }
      } else {
        r.fail("expected Euler degrees [x, y, z] or {\"rotation\": ..., \"position\": ...}");
      }
      pose.parts.push_back(pp);
      r.pop();
    }
    set->m_poses.push_back(std::move(pose));
    r.pop();
  }
  r.pop();

  r.push("states");
  // contains comes first because operator[] on a non-const JSON object would insert a missing key
  // as null.
  if (!j.contains("states") || !j["states"].is_object() || j["states"].empty())
    r.fail("expected an object of named states, at least one");
  for (auto it = j["states"].begin(); it != j["states"].end(); ++it) {
    r.push(it.key());
    const auto& sj = it.value();
    if (!sj.is_object()) r.fail("expected an object with \"keys\"");
    State state;
    state.name = it.key();
    for (auto f = sj.begin(); f != sj.end(); ++f)
      if (f.key() != "loop" && f.key() != "keys") {
        r.push(f.key());
        r.fail("unknown key '" + f.key() + "'");
      }
    // Optional: a state without it loops, by the default in State.
    if (sj.contains("loop")) {
      r.push("loop");
      if (!sj["loop"].is_boolean()) r.fail("expected true or false");
      state.loop = sj["loop"].get<bool>();
      r.pop();
    }
    r.push("keys");
    // sj is const, and looking up a missing key there is undefined, so contains must guard it.
    // Refusing an empty array is what lets State::length() use back().
    if (!sj.contains("keys") || !sj["keys"].is_array() || sj["keys"].empty())
      r.fail("expected an array of [time, pose] keys, at least one");
    const auto& keys = sj["keys"];
    for (std::size_t k = 0; k < keys.size(); ++k) {
      r.push(k);
      // The size is tested before element 1 is touched.
      if (!keys[k].is_array() || keys[k].size() != 2 || !keys[k][1].is_string())
        r.fail("expected [time in seconds, pose name]");
      Key key;
      r.push(0);
      key.time = r.number(keys[k][0]);
      if (key.time < 0.f) r.fail("a key's time must be 0 or more");
      // Strictly rising times mean that the last key gives the length and that no two neighbours
      // have a span of zero. The first key may start later than 0.
      if (!state.keys.empty() && key.time <= state.keys.back().time) r.fail("keys must run forward in time");
      r.pop();
      const std::string poseName = keys[k][1].get<std::string>();
      // Pose names come from JSON object keys and are therefore unique, so at most one matches;
      // without a match the index stays -1.
      for (std::size_t p = 0; p < set->m_poses.size(); ++p)
        if (set->m_poses[p].name == poseName) key.pose = static_cast<int>(p);
      if (key.pose < 0) {
        r.push(1);
        r.fail("no pose named '" + poseName + "'");
      }
      state.keys.push_back(key);
      r.pop();
    }
    r.pop();
    set->m_states.push_back(std::move(state));
    r.pop();
  }
  r.pop();
  return set;
}

}  // namespace engine
