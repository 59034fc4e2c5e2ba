/*
 * Plays a state by blending its two nearest keys and laying the result over each part's rest pose.
 * bindParts finds the parts and records their rest poses, Play picks a state, and update advances
 * the time and calls applyPose. m_parts runs parallel to the set's part list, and m_state is an
 * index into its states, so both belong to one particular set and are reset when it changes.
 */
#include "platform/render/Animator.h"

#include <cmath>

#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/render/AnimationSet.h"
#include "platform/render/RenderTypes.h"

namespace engine {

void Animator::awake() { bindParts(); }

void Animator::bindParts() {
  // m_bound lets the first call through even when there is no set, where both pointers are null.
  if (m_boundSet == animations.get() && m_bound) return;
  m_bound = true;
  m_boundSet = animations.get();
  // The old index means nothing in another set. After a swap nothing plays until Play is called,
  // as start does not run again.
  m_state = -1;
  m_parts.clear();
  if (!animations) return;
  m_parts.resize(animations->parts().size());
  for (std::size_t i = 0; i < m_parts.size(); ++i) {
    const std::string& path = animations->parts()[i];
    Ref<Object> part = object().findChild(path);
    if (!part) {
      log::warning("Animator on '" + object().path() + "': no part " + logText(path) +
                   " for animation set '" + animations->name() + "'");
      // The slot stays, with no object, so that the indices stored in the poses still fit.
      continue;
    }
    m_parts[i].object = part;
    m_parts[i].restRotation = part->localRotation();
    m_parts[i].restPosition = part->localPosition();
  }
}

void Animator::start() {
  // Keeps a state that other code chose through Play before start ran.
  if (m_state < 0 && !state.empty()) Play(state);
}

void Animator::Play(std::string_view stateName) {
  // A set swapped since the last frame must be bound first, or the index found here would be reset
  // by the next update.
  bindParts();
  const int index = animations ? animations->findState(stateName) : -1;
  if (index < 0) {
    log::warning("Animator on '" + object().path() + "': no state " + logText(stateName) +
                 (animations ? " in animation set '" + animations->name() + "'" : " (no animation set)"));
    return;
  }
  m_state = index;
  m_time = 0.f;
  applyPose();
}

// The view points into the set's own string, so it must not outlive the set.
std::string_view Animator::currentState() const {
  if (m_state < 0 || !animations) return {};
  return animations->states()[static_cast<std::size_t>(m_state)].name;
}

void Animator::update() {
  bindParts();  // the set may have been swapped in code
  if (m_state < 0) return;
  m_time += world().time().deltaTime * speed;
  applyPose();
}

void Animator::applyPose() {
  if (m_state < 0 || !animations) return;
  const auto& s = animations->states()[static_cast<std::size_t>(m_state)];
  const float length = s.length();
  float t = m_time;
  if (s.loop && length > 0.f) {
    // With length 0.8, a time of 1.0 becomes 0.2. A negative speed can give -0.2, which becomes
    // 0.6. A length of zero is kept out because fmod would return NaN.
    t = std::fmod(t, length);
    if (t < 0.f) t += length;
  }
  // The two keys around t and how far between them.
  std::size_t k = 0;
  while (k + 1 < s.keys.size() && s.keys[k + 1].time <= t) ++k;
  // With keys at 0, 0.4 and 0.8, time 0.2 blends the first two by 0.5. Past the last key next
  // stays equal to k, so that pose is held at full weight.
  float blend = 0.f;
  std::size_t next = k;
  if (k + 1 < s.keys.size()) {
    next = k + 1;
    const float span = s.keys[next].time - s.keys[k].time;
    blend = span > 0.f ? glm::clamp((t - s.keys[k].time) / span, 0.f, 1.f) : 0.f;
  }
  // Cleared for every part, so one that neither pose names returns to rest.
  for (auto& p : m_parts) {
    p.euler = glm::vec3(0.f);
    p.offset = glm::vec3(0.f);
  }
  const auto& poses = animations->poses();
  // Adds weighted Euler angles, not quaternions: 28 degrees in one pose and nothing in the other
  // give 14 halfway.
  auto accumulate = [&](int pose, float weight) {
    for (const auto& pp : poses[static_cast<std::size_t>(pose)].parts) {
      Part& part = m_parts[static_cast<std::size_t>(pp.part)];
      part.euler += pp.euler * weight;
      part.offset += pp.offset * weight;
    }
  };
  accumulate(s.keys[k].pose, 1.f - blend);
  if (next != k) accumulate(s.keys[next].pose, blend);
  for (auto& p : m_parts) {
    Object* o = p.object.get();
    if (o == nullptr) continue;
    // The pose stands on the right, so it turns the part about its own axes as they lie at rest.
    o->setLocalRotation(p.restRotation * eulerDegrees(p.euler));
    o->setLocalPosition(p.restPosition + p.offset);
  }
}

void Animator::describe(TypeBuilder<Animator>& t) {
  // Just the scene data is listed; the playback members are filled by bindParts and Play.
  t.field("animations", &Animator::animations)
      .field("state", &Animator::state)
      .field("speed", &Animator::speed);
}

}  // namespace engine

void engine::registerAnimator(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::Animator>(registry, "Animator", engine::Animator::describe);
}
