/*
 * Turns the object by its three fields on each update and exposes those fields to the type
 * registry under their own names.
 */
#include "world/rotate.h"

#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "world/WorldTypes.h"

void rotate::update() { object().rotate(glm::vec3(x, y, z)); }

namespace {
void describe(engine::TypeBuilder<rotate>& t) {
  t.field("x", &rotate::x).field("y", &rotate::y).field("z", &rotate::z);
}
}  // namespace
void registerRotate(engine::TypeRegistry& registry) {
  engine::registerComponent<rotate>(registry, "rotate", describe);
}
