#pragma once
// The forward sensors of the world actors (a crossing's stop sensor, a
// traffic car's): one unbounded ray from an object along its forward axis,
// shown in the F1 view, and the horn they sound when the bus blocks them.

#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/physics/Collision.h"

// Casts the ray from `from` along its forward axis and draws `diagnosticLength`
// metres of it in the diagnostic lines. True, with `hit` filled in, when it
// meets something; false (and `hit` as it was) when it meets nothing or the
// world has no physics.
bool castSensorRay(engine::World& world, const engine::Object& from, float diagnosticLength,
                   engine::RaycastHit& hit);
// The same from `start` along `ahead` (unit length).
bool castSensorRay(engine::World& world, glm::vec3 start, glm::vec3 ahead, float diagnosticLength,
                   engine::RaycastHit& hit);

// Sounds the scene's horn ("horon").
void soundHorn(engine::World& world);
