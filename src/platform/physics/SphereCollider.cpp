/*
 * Builds a Bullet sphere from the radius and the scale it is given, and describes the collider's
 * fields.
 */
#include "platform/physics/SphereCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

#include "platform/physics/PhysicsTypes.h"

namespace engine {

std::unique_ptr<btCollisionShape> SphereCollider::createShape(const glm::vec3& scale) {
  const float s = std::max({scale.x, scale.y, scale.z});
  // Radius 0.5 under scale (1, 2, 3) gives 1.5. The floor of 1e-3 keeps a zero scale from making a
  // sphere without size.
  return std::make_unique<btSphereShape>(std::max(radius * s, 1e-3f));
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
  describeColliderFields(t);
  t.field("radius", &SphereCollider::radius);
}

}  // namespace engine

void engine::registerSphereCollider(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::SphereCollider>(registry, "SphereCollider",
                                                    engine::SphereCollider::describe);
}
