#pragma once
// A rigid body: the colliders on its object and on child objects without a
// Rigidbody of their own form one compound body. Its Bullet body exists from
// construction to destruction (body() never changes), so a vehicle or a
// constraint may keep the pointer; it is in the dynamics world while the
// component is enabled on an active object and has at least one solid
// collider.
//
// Dynamic bodies write their pose to the object after every physics step.
// Game code that sets the object's position or rotation between steps moves
// the body there (a teleport; velocities are kept). A kinematic body is
// frozen: physics no longer moves it, it follows its object, and its
// velocities read zero.
//
// The compound keeps each part where it was, relative to the body, when the
// body was last built (a collider joining or leaving, a change of mass,
// centre of mass or the kinematic flag rebuilds it); a body without solid
// colliders stays out of the world and does not move.
//
// Rendering: the object holds the pose of the last physics step; draw the
// pose from interpolatedPosition()/interpolatedRotation() (or
// PhysicsSystem::renderMatrix) for smooth motion between steps.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "platform/engine/CheckedFields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"

class btRigidBody;
class btCompoundShape;

namespace engine {

class Collider;
class PhysicsSystem;

enum class ForceMode {
  kForce,    // newtons, over the next step
  kImpulse,  // newton-seconds, at once
};

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  btRigidBody* body() const { return m_body.get(); }

  float mass() const { return m_mass; }
  void setMass(float kg);  // > 0, else an error line and no change
  bool isKinematic() const { return m_isKinematic; }
  // Kinematic = frozen: velocities become zero and physics stops moving it.
  void setKinematic(bool kinematic);
  bool useGravity() const { return m_useGravity; }
  void setUseGravity(bool use);
  float drag() const { return m_drag; }
  float angularDrag() const { return m_angularDrag; }
  void setAngularDrag(float drag);
  // Offset of the centre of mass from the object's origin, object space.
  const glm::vec3& centerOfMass() const { return m_centerOfMass; }
  void setCenterOfMass(const glm::vec3& offset);

  // World-space velocities (m/s, rad/s). Zero while kinematic.
  glm::vec3 velocity() const;
  void setVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;
  void setAngularVelocity(const glm::vec3& w);
  // At the centre of mass; a force acts during the next physics step.
  void addForce(const glm::vec3& force, ForceMode mode = ForceMode::kForce);
  void addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                          ForceMode mode = ForceMode::kForce);
  // Move object and body at once (setting the object's transform does the
  // same at the next step).
  void teleport(const glm::vec3& position, const glm::quat& rotation);
  void wakeUp();
  bool isSleeping() const;

  // The pose to draw this frame: from the step before the last to the last
  // by World::time().fixedAlpha (drawing runs one step behind, so it never
  // guesses ahead). The object's own pose for kinematic bodies and right
  // after game code moved it.
  glm::vec3 interpolatedPosition() const;
  glm::quat interpolatedRotation() const;

  const std::vector<Collider*>& colliders() const { return m_colliders; }
  bool inPhysicsWorld() const { return m_inWorld; }

  void onEnable() override;
  void onDisable() override;

  // Scene fields: mass, isKinematic, useGravity, drag, angularDrag, centerOfMass.
  static void describe(TypeBuilder<Rigidbody>& t);

 private:
  friend class PhysicsSystem;
  void applyMaterial();  // damping, gravity, flags from the fields

  PositiveFloat m_mass{1.f};
  bool m_isKinematic = false;
  bool m_useGravity = true;
  NonNegativeFloat m_drag{0.f};
  NonNegativeFloat m_angularDrag{0.05f};
  glm::vec3 m_centerOfMass{0.f};

  std::unique_ptr<btCompoundShape> m_compound;
  std::unique_ptr<btRigidBody> m_body;
  PhysicsSystem* m_system = nullptr;   // set while registered
  std::vector<Collider*> m_colliders;  // the compound's parts, in child order
  bool m_inWorld = false;
  bool m_dirty = true;  // compound or flags changed: rebuild at the next sync
  int m_ownerId = 0;
  glm::vec3 m_syncedPosition{0.f};
  glm::quat m_syncedRotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 m_previousPosition{0.f};
  glm::quat m_previousRotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 m_velocityBeforeStep{0.f};
};

}  // namespace engine
