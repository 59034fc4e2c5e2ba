#pragma once
// The physics callbacks waiting to be delivered. The physics step (and a
// collider leaving the world) queues them; deliver() hands each to every
// component on the collider's object and, when different, on its rigid
// body's object — enabled or not, so a handler may enable a behaviour in
// response — each inside the World's missing-reference boundary.
//
// A delivery sends one call per component, other collider and kind, however
// many parts of a body touched. Handlers may deactivate colliders, whose
// trigger exits join the delivery under way.

#include <compare>
#include <cstdint>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/physics/Collision.h"

namespace engine {

class Collider;
class World;

class PhysicsEvents {
 public:
  enum class Kind { kCollisionEnter, kTriggerEnter, kTriggerStay, kTriggerExit };

  void queue(Kind kind, Collider& self, Collider& other, std::vector<ContactPoint> contacts = {},
             const glm::vec3& relativeVelocity = glm::vec3(0.f));
  // Both ways: self hears about other and other about self.
  void queueBoth(Kind kind, Collider& a, Collider& b);
  // Does nothing while a delivery is under way (it picks up what is queued).
  void deliver(World& world);
  void clear() { m_events.clear(); }
  bool empty() const { return m_events.empty(); }

 private:
  struct Event {
    Kind kind = Kind::kTriggerStay;
    Ref<Collider> self;
    Ref<Object> selfBodyObject;  // set when the body is on another object
    Ref<Collider> other;
    std::uint64_t otherSerial = 0;
    std::vector<ContactPoint> contacts;
    glm::vec3 relativeVelocity{0.f};
  };
  // Who heard what in the delivery under way (sorted), and the receivers of
  // one event: kept with their storage, so a delivery allocates nothing.
  struct Sent {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    std::uint64_t otherSerial = 0;
    Kind kind = Kind::kTriggerStay;
    auto operator<=>(const Sent&) const = default;
  };
  bool markSent(const Sent& s);

  std::vector<Event> m_events;
  std::vector<Sent> m_sent;
  std::vector<Ref<Component>> m_receivers;
  bool m_delivering = false;
};

}  // namespace engine
