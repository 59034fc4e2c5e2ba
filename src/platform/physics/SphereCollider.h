#pragma once
// A sphere collider. Under a non-uniform scale the radius takes the largest
// axis scale, so the sphere stays a sphere.

#include "platform/engine/CheckedFields.h"
#include "platform/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  PositiveFloat radius{0.5f};

  static void describe(TypeBuilder<SphereCollider>& t);

 protected:
  std::unique_ptr<btCollisionShape> createShape(const glm::vec3& scale) override;
};

}  // namespace engine
