#pragma once
// A collision-constrained capsule mover (traffic vehicles, pedestrians). The
// capsule stands upright (world Y) around the object's position + center.
// move() sweeps it through the scene, sliding along what it touches, climbing
// steps up to stepOffset and slopes up to slopeLimit, and keeps skinWidth of
// air between it and every surface. It is also a kinematic body in the
// physics world: dynamic bodies (the bus) crash into it and get
// onCollisionEnter with this collider, and triggers see it.
//
// Known limits: no push of dynamic bodies, no slide down steep slopes, no
// depenetration (a capsule started inside something moves out only along
// directions that leave it). Game code may also set the object's position
// (a teleport); the capsule follows at the next move or physics step.
//
// Without a PhysicsSystem, move() moves the object freely and reports no
// collision.

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsFields.h"

class btCapsuleShape;
class btRigidBody;

namespace engine {

class CharacterController : public Collider {
 public:
  enum CollisionFlags { kNone = 0, kSides = 1, kAbove = 2, kBelow = 4 };

  CharacterController();
  ~CharacterController() override;

  // --- scene data ---
  PositiveFloat radius{0.5f};
  PositiveFloat height{2.f};  // whole capsule, caps included; never below 2 x radius
  SlopeAngle slopeLimit{45.f};
  NonNegativeFloat stepOffset{0.3f};
  PositiveFloat skinWidth{0.08f};

  // Move by the displacement (metres, world space) and return the
  // CollisionFlags met on the way. Main thread, outside the Bullet step
  // (any behaviour step or physics callback is fine).
  int move(const glm::vec3& displacement);
  bool isGrounded() const { return (m_flags & kBelow) != 0; }
  int collisionFlags() const { return m_flags; }
  // The last move's displacement divided by that frame's time.
  const glm::vec3& velocity() const { return m_velocity; }

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<CharacterController>& t);

 protected:
  std::unique_ptr<btCollisionShape> createShape(const glm::vec3& scale) override;

 private:
  friend class PhysicsSystem;
  glm::vec3 capsuleCenter() const;
  struct Hit;
  bool sweep(const glm::vec3& from, const glm::vec3& to, Hit& hit) const;

  int m_flags = kNone;
  glm::vec3 m_velocity{0.f};
  float m_halfHeight = 1.f;  // of the scaled capsule, caps included
  float m_radius = 0.5f;     // scaled
};

}  // namespace engine
