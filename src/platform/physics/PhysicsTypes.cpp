/*
 * Hands one registry to each component's own register function in turn, so callers need a single
 * call.
 */
#include "platform/physics/PhysicsTypes.h"

void engine::registerPhysicsTypes(engine::TypeRegistry& registry) {
  registerBoxCollider(registry);
  registerCapsuleCollider(registry);
  registerCharacterController(registry);
  registerCollider(registry);
  registerMeshCollider(registry);
  registerRigidbody(registry);
  registerSphereCollider(registry);
}
