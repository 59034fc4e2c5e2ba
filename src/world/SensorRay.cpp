/*
 * Both overloads end in one physics ray cast; the one taking an object only supplies its position
 * and forward axis.
 */
#include "world/SensorRay.h"

#include "platform/audio/AudioSource.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/DiagnosticLines.h"

bool castSensorRay(engine::World& world, const engine::Object& from, float diagnosticLength,
                   engine::RaycastHit& hit) {
  return castSensorRay(world, from.position(), from.forward(), diagnosticLength, hit);
}

bool castSensorRay(engine::World& world, glm::vec3 start, glm::vec3 ahead, float diagnosticLength,
                   engine::RaycastHit& hit) {
  // Only the drawn line is cut to diagnosticLength; the cast gets the bare direction. Drawing
  // comes first, so the line shows on a miss too.
  engine::DiagnosticLines::drawRay(world, start, ahead * diagnosticLength);
  auto* physics = world.system<engine::PhysicsSystem>();
  if (physics == nullptr) return false;
  // A local result keeps the caller's `hit` untouched on a miss, whatever the cast writes.
  engine::RaycastHit found;
  if (!physics->raycast(start, ahead, found)) return false;
  hit = found;
  return true;
}

void soundHorn(engine::World& world) { world.find("horon")->getComponent<engine::AudioSource>()->play(); }
