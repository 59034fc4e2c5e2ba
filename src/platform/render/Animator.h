#pragma once
// Plays one state of an AnimationSet at a time on the parts of its object
// (a pedestrian's legs and arms, a sign on its hinge). Scene data:
//
//   {"type": "Animator", "animations": "pedestrian", "state": "walk", "speed": 1}
//
// `state` is the one played from the first frame. Play(name) switches at
// once and starts the new state from its first key; a state that is not in
// the set is one warning naming the object, and the current state goes on.
// Poses are applied in the per-frame step, so a part moved by other code in
// the same step is overwritten. Parts are found when the object is created
// (again if code gives it another set); a part path that does not exist is
// one warning and is skipped.
// Nothing is allocated per frame.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

namespace engine {

class AnimationSet;
template <class T>
class TypeBuilder;

class Animator : public Behaviour {
 public:
  // --- scene data ---
  std::shared_ptr<AnimationSet> animations;
  std::string state;
  float speed = 1.f;

  void Play(std::string_view stateName);
  // The state playing now ("" when none) and its time in seconds.
  std::string_view currentState() const;
  float stateTime() const { return m_time; }
  // Put every part in the current state's pose at its time (Play and the
  // per-frame step do this).
  void applyPose();

  void awake() override;
  void start() override;
  void update() override;

  static void describe(TypeBuilder<Animator>& t);

 private:
  struct Part {
    Ref<Object> object;
    glm::quat restRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 restPosition{0.f};
    glm::vec3 euler{0.f};  // working values of the pose being applied
    glm::vec3 offset{0.f};
  };
  void bindParts();
  std::vector<Part> m_parts;
  int m_state = -1;
  float m_time = 0.f;
  bool m_bound = false;
  const AnimationSet* m_boundSet = nullptr;  // the set the parts were found for
};

}  // namespace engine
