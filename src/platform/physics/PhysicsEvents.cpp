/*
 * Queues physics callbacks and later delivers them to the components on the collider's object and
 * on its body's object. Events hold Refs instead of pointers, since handlers may destroy what
 * later events name. deliver() drains the queue in order, including events added meanwhile, and
 * uses m_sent to give a component each combination of other collider and kind once per delivery.
 */
#include "platform/physics/PhysicsEvents.h"

#include <algorithm>

#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

namespace {
const char* stepName(PhysicsEvents::Kind kind) {
  switch (kind) {
    case PhysicsEvents::Kind::kCollisionEnter:
      return "onCollisionEnter";
    case PhysicsEvents::Kind::kTriggerEnter:
      return "onTriggerEnter";
    case PhysicsEvents::Kind::kTriggerStay:
      return "onTriggerStay";
    case PhysicsEvents::Kind::kTriggerExit:
      return "onTriggerExit";
  }
  return "physics callback";
}
}  // namespace

void PhysicsEvents::queue(Kind kind, Collider& self, Collider& other, std::vector<ContactPoint> contacts,
                          const glm::vec3& relativeVelocity) {
  Event e;
  e.kind = kind;
  e.self = Ref<Collider>(&self);
  // Set only when the body sits on another object; otherwise deliver() would list the same
  // components twice.
  if (Rigidbody* b = self.attachedRigidbody(); b != nullptr && &b->object() != &self.object())
    e.selfBodyObject = Ref<Object>(&b->object());
  e.other = Ref<Collider>(&other);
  e.otherSerial = other.m_serial;
  e.contacts = std::move(contacts);
  e.relativeVelocity = relativeVelocity;
  m_events.push_back(std::move(e));
}

void PhysicsEvents::queueBoth(Kind kind, Collider& a, Collider& b) {
  queue(kind, a, b);
  queue(kind, b, a);
}

// m_sent stays sorted, so the lower bound is both the place to look for a duplicate and the place
// to insert.
bool PhysicsEvents::markSent(const Sent& s) {
  auto at = std::lower_bound(m_sent.begin(), m_sent.end(), s);
  if (at != m_sent.end() && *at == s) return false;
  m_sent.insert(at, s);
  return true;
}

void PhysicsEvents::deliver(World& world) {
  // A nested call from a handler returns at once; the outer loop reaches the newly queued events
  // itself, and m_receivers is not overwritten while in use.
  if (m_delivering) return;
  m_delivering = true;
  m_sent.clear();
  std::vector<Ref<Component>>& receivers = m_receivers;
  // Walk by index: handlers may queue more.
  for (std::size_t i = 0; i < m_events.size(); ++i) {
    // Moved out, because a handler that queues an event can reallocate m_events.
    Event e = std::move(m_events[i]);
    Collider* self = e.self.get();
    if (self == nullptr || e.other.get() == nullptr) continue;
    receivers.clear();
    for (Object* o : {&self->object(), e.selfBodyObject.get()}) {
      if (o == nullptr || !o->activeInHierarchy()) continue;
      for (const auto& c : o->components()) receivers.emplace_back(c.get());
    }
    // The list is a snapshot, and both ends are looked up again for each receiver, as the previous
    // handler may have destroyed or deactivated them.
    for (const auto& ref : receivers) {
      Component* c = ref.get();
      Collider* other = e.other.get();
      if (c == nullptr || other == nullptr || !c->object().activeInHierarchy()) continue;
      // If two colliders of one body enter the same trigger, two events reach the body's
      // components, but each gets a single onTriggerEnter.
      if (!markSent({c->handleIndex(), c->handleGeneration(), e.otherSerial, e.kind})) continue;
      world.guarded(c, stepName(e.kind), [&] {
        switch (e.kind) {
          case Kind::kCollisionEnter: {
            Collision collision;
            collision.collider = other;
            collision.gameObject = Ref<Object>(&other->object());
            collision.rigidbody = other->attachedRigidbody();
            // Copied, not moved: the next receivers need the contacts too.
            collision.contacts = e.contacts;
            collision.relativeVelocity = e.relativeVelocity;
            c->onCollisionEnter(collision);
            break;
          }
          case Kind::kTriggerEnter:
            c->onTriggerEnter(*other);
            break;
          case Kind::kTriggerStay:
            c->onTriggerStay(*other);
            break;
          case Kind::kTriggerExit:
            c->onTriggerExit(*other);
            break;
        }
      });
    }
  }
  m_events.clear();
  receivers.clear();
  m_delivering = false;
}

}  // namespace engine
