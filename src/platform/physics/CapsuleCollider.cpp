/*
 * Turns radius, height and direction into the Bullet capsule for that axis, and registers the
 * component with its fields.
 */
#include "platform/physics/CapsuleCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

#include "platform/physics/PhysicsTypes.h"

namespace engine {

std::unique_ptr<btCollisionShape> CapsuleCollider::createShape(const glm::vec3& scale) {
  const int axis = std::clamp(static_cast<int>(direction), 0, 2);
  // The remainder wraps round to the two other axes: for axis 2 they are 0 and 1.
  const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  const float r = std::max(radius * across, 1e-3f);
  // Bullet wants the length between the cap centres, so both caps come off. Radius 0.5 and height
  // 2 at scale 1 leave 1; a doubled sideways scale makes the radius 1 and leaves 0, a sphere.
  const float cylinder = std::max(height * scale[axis] - 2.f * r, 0.f);
  switch (axis) {
    case 0:
      return std::make_unique<btCapsuleShapeX>(r, cylinder);
    case 2:
      return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    default:
      return std::make_unique<btCapsuleShape>(r, cylinder);
  }
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
  describeColliderFields(t);
  t.field("radius", &CapsuleCollider::radius);
  t.field("height", &CapsuleCollider::height);
  t.field("direction", &CapsuleCollider::direction);
}

}  // namespace engine

void engine::registerCapsuleCollider(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::CapsuleCollider>(registry, "CapsuleCollider",
                                                     engine::CapsuleCollider::describe);
}
