/*
 * Turns the size field and the scale passed in into a Bullet box, and registers the component with
 * its fields.
 */
#include "platform/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

#include "platform/physics/PhysicsMath.h"
#include "platform/physics/PhysicsTypes.h"

namespace engine {

std::unique_ptr<btCollisionShape> BoxCollider::createShape(const glm::vec3& scale) {
  // btBoxShape takes half extents. The abs copes with a mirrored scale, and the floor keeps a
  // flattened side from reaching zero.
  const glm::vec3 half = glm::max(glm::abs(glm::vec3(size) * scale) * 0.5f, glm::vec3(1e-3f));
  auto box = std::make_unique<btBoxShape>(toBt(half));
  // Bullet keeps the margin inside the box; thin boxes need a thin one.
  box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
  return box;
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
  describeColliderFields(t);
  t.field("size", &BoxCollider::size);
}

}  // namespace engine

void engine::registerBoxCollider(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::BoxCollider>(registry, "BoxCollider", engine::BoxCollider::describe);
}
