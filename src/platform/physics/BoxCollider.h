#pragma once
// A box collider: size in the object's local axes (scaled by the object's
// world scale), centred on center.

#include "platform/engine/CheckedFields.h"
#include "platform/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  PositiveVec3 size{1.f, 1.f, 1.f};

  static void describe(TypeBuilder<BoxCollider>& t);

 protected:
  std::unique_ptr<btCollisionShape> createShape(const glm::vec3& scale) override;
};

}  // namespace engine
