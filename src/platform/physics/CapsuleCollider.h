#pragma once
// A capsule collider along one of the object's axes ("direction": 0 = X,
// 1 = Y, 2 = Z). height is the whole length, caps included; a height below
// 2 x radius makes a sphere. The radius takes the larger scale of the two
// other axes.

#include "platform/engine/CheckedFields.h"
#include "platform/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
 public:
  PositiveFloat radius{0.5f};
  PositiveFloat height{2.f};
  Axis direction{1};

  static void describe(TypeBuilder<CapsuleCollider>& t);

 protected:
  std::unique_ptr<btCollisionShape> createShape(const glm::vec3& scale) override;
};

}  // namespace engine
