/*
 * Registers the collider with the PhysicsSystem on enable, removes it on disable or destruction if
 * m_system is still set, and maps between colliders and Bullet objects in both directions.
 */
#include "platform/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsMath.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

Collider::~Collider() {
  if (m_system != nullptr) m_system->removeCollider(*this);
}

// m_own is tried first, so a collider with its own Bullet object never answers with the body's.
btCollisionObject* Collider::collisionObject() const {
  if (!m_inWorld) return nullptr;
  if (m_own) return m_own.get();
  return m_body != nullptr ? m_body->body() : nullptr;
}

// With 3 parts, index 1 gives the second part's collider; index 3, or a part without a user
// pointer, falls back to the object's own pointer. A shape that is no compound ignores the index.
Collider* Collider::fromCollisionObject(const btCollisionObject* object, int childIndex) {
  if (!isOurs(object)) return nullptr;
  const btCollisionShape* shape = object->getCollisionShape();
  if (childIndex >= 0 && shape != nullptr && shape->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    if (childIndex < compound->getNumChildShapes())
      if (auto* c = static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer())) return c;
  }
  return static_cast<Collider*>(object->getUserPointer());
}

void Collider::onEnable() {
  if (auto* system = world().system<PhysicsSystem>()) system->addCollider(*this);
}

void Collider::onDisable() {
  if (m_system != nullptr) m_system->removeCollider(*this);
}

namespace {
void describeCollider(TypeBuilder<Collider>& t) { describeColliderFields(t); }
}  // namespace

}  // namespace engine

void engine::registerCollider(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::Collider>(registry, "Collider", engine::describeCollider);
}
