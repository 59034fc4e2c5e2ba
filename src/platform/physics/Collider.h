#pragma once
// The base of every collider. A collider joins the physics world when its
// component is enabled on an active object and leaves it the moment it is
// disabled, deactivated or destroyed.
//
// Where it goes is decided by the nearest Rigidbody up the parent chain
// (this object first): with one, the collider becomes part of that body's
// compound shape; without one it is static. A trigger (isTrigger) is always
// its own sensor object that follows its object, reports overlaps and pushes
// nothing. Shapes take the object's world scale at the moment the collider
// joins; a later change of scale is seen after disabling and enabling it.
//
// Without a PhysicsSystem in the World the component does nothing.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"

class btCollisionShape;
class btCollisionObject;

namespace engine {

class PhysicsSystem;
class Rigidbody;

class Collider : public Component {
 public:
  ~Collider() override;

  // --- scene data ---
  bool isTrigger = false;
  glm::vec3 center{0.f};  // in the object's local space

  // The rigid body this collider moves with, or null when static. Set while
  // the collider is in the physics world.
  Rigidbody* attachedRigidbody() const { return m_body; }
  bool inPhysicsWorld() const { return m_inWorld; }
  // The Bullet object carrying this collider: its own for static colliders,
  // triggers and movers, the body's for a part of a rigid body. Null while
  // out of the world. Its user pointer leads back to a Collider (for a
  // compound, to the first part; each child shape's user pointer names its
  // own collider).
  btCollisionObject* collisionObject() const;
  btCollisionShape* shape() const { return m_shape.get(); }

  // The collider behind a Bullet object; childIndex picks the part of a
  // rigid body's compound (-1: the object's own user pointer).
  static Collider* fromCollisionObject(const btCollisionObject* object, int childIndex = -1);

  void onEnable() override;
  void onDisable() override;

 protected:
  Collider() = default;
  // The shape in the given world scale (absolute per axis, never zero),
  // centred on the collider's centre.
  virtual std::unique_ptr<btCollisionShape> createShape(const glm::vec3& scale) = 0;
  // Concave shapes (triangle meshes) cannot be part of a moving body.
  virtual bool isConcave() const { return false; }

 private:
  friend class PhysicsSystem;
  friend class CharacterController;
  friend class ContactTracker;
  friend class PhysicsEvents;
  PhysicsSystem* m_system = nullptr;  // set while registered
  std::uint64_t m_serial = 0;         // registration order, for a stable event order
  std::unique_ptr<btCollisionShape> m_shape;
  std::unique_ptr<btCollisionObject> m_own;  // static body, trigger sensor or mover body
  Rigidbody* m_body = nullptr;
  bool m_inWorld = false;
  bool m_pendingAttach = false;
  glm::vec3 m_syncedPosition{0.f};
  glm::quat m_syncedRotation{1.f, 0.f, 0.f, 0.f};
};

// Registers the fields every collider shares; call from each collider
// type's describe function.
template <class T>
void describeColliderFields(TypeBuilder<T>& t) {
  t.field("isTrigger", &Collider::isTrigger);
  t.field("center", &Collider::center);
}

}  // namespace engine
