#pragma once
// Named pose clips for an Animator, read from animations/<name>.json:
//
//   { "poses": {
//       "stride_left": { "LegL": [28, 0, 0], "Body": {"rotation": [0, 4, 0], "position": [0, 0.04, 0]} },
//       "stand":       {} },
//     "states": {
//       "walk": { "loop": true,  "keys": [[0, "stride_left"], [0.4, "stride_right"], [0.8, "stride_left"]] },
//       "idle": { "loop": true,  "keys": [[0, "stand"], [1.6, "stand"]] } } }
//
// A pose moves parts of the animated object, named by their path below it
// ("Arm/Hand"), away from where the scene data put them: Euler degrees
// (z, then x, then y about the part's own axes) and a position offset in the
// parent's space. A part a pose does not name sits where the scene put it.
// A state blends from key to key in time; a state that loops starts over
// after its last key, one that does not holds it.
//
// Bad data is a DataError naming the file and the JSON path.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimationSet {
 public:
  static constexpr const char* kAssetKind = "animation set";

  struct PartPose {
    int part = -1;  // index into parts()
    glm::vec3 euler{0.f};
    glm::vec3 offset{0.f};
  };
  struct Pose {
    std::string name;
    std::vector<PartPose> parts;
  };
  struct Key {
    float time = 0.f;
    int pose = -1;  // index into poses()
  };
  struct State {
    std::string name;
    bool loop = true;
    std::vector<Key> keys;  // by time, at least one
    float length() const { return keys.back().time; }
  };

  // The shared set of that name, read on first use; null when there is no
  // such file. Throws DataError when the file is bad.
  static std::shared_ptr<AnimationSet> findByName(const std::string& name);
  static std::shared_ptr<AnimationSet> fromText(const std::string& name, const std::string& text,
                                                const std::string& label);
  static void clearCache();

  const std::string& name() const { return m_name; }
  // Every part path any pose names, each once.
  const std::vector<std::string>& parts() const { return m_parts; }
  const std::vector<Pose>& poses() const { return m_poses; }
  const std::vector<State>& states() const { return m_states; }
  // Index into states(), or -1.
  int findState(std::string_view name) const;

 private:
  std::string m_name;
  std::vector<std::string> m_parts;
  std::vector<Pose> m_poses;
  std::vector<State> m_states;
};

}  // namespace engine
