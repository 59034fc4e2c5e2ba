#pragma once
// The component types of physics, added to the type registry by an explicit
// call at start-up (the app, the test program and the benchmarks), never by
// static initialisers: a static library keeps only what is referenced.

namespace engine {

class TypeRegistry;

void registerPhysicsTypes(TypeRegistry& registry);

// One per class, defined in the class's .cpp next to its description.
void registerBoxCollider(TypeRegistry& registry);
void registerCapsuleCollider(TypeRegistry& registry);
void registerCharacterController(TypeRegistry& registry);
void registerCollider(TypeRegistry& registry);
void registerMeshCollider(TypeRegistry& registry);
void registerRigidbody(TypeRegistry& registry);
void registerSphereCollider(TypeRegistry& registry);

}  // namespace engine
