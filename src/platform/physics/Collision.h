#pragma once
// What the physics callbacks and queries hand to game code. The raw pointers
// are valid for the callback (or until the next change to the scene) only;
// keep a Ref to the object across frames.

#include <glm/glm.hpp>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

namespace engine {

class Collider;
class Rigidbody;

// One contact of a collision. The normal points from the other object
// towards the one receiving the callback; the point lies midway between the
// two surfaces.
struct ContactPoint {
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f, 1.f, 0.f};
};

// Delivered by onCollisionEnter, describing the other side of the contact.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Ref<Object> gameObject;          // the object carrying that collider
  Rigidbody* rigidbody = nullptr;  // its rigid body, null for static colliders and movers
  std::vector<ContactPoint> contacts;
  // This side's velocity minus the other side's, just before the step in
  // which the contact began (m/s).
  glm::vec3 relativeVelocity{0.f};
};

// The nearest hit of a ray cast.
struct RaycastHit {
  Collider* collider = nullptr;
  Ref<Object> object;  // the collider's object
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f};  // surface normal, unit length, facing the ray
  float distance = 0.f;   // from the ray's origin, metres
};

}  // namespace engine
