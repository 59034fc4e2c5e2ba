#include "world/aiscene.h"

#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/DiagnosticLines.h"
#include "world/TraficAI.h"
#include "world/WorldFields.h"

void aiscene::update() {
  const engine::Object& from = *origin;
  const glm::vec3 start = from.position();
  const glm::vec3 ahead = from.forward();
  engine::DiagnosticLines::drawRay(world(), start, ahead * raylegth);
  auto* physics = world().system<engine::PhysicsSystem>();
  if (physics == nullptr) return;
  engine::RaycastHit found;
  if (!physics->raycast(start, ahead, found)) return;
  hit = found;
  if (hit.object->compareTag("Player")) {
    engine::log::info("layerdfd");
    horonActive();
    car->getComponent<TraficAI>()->setEnabled(false);
  } else {
    HBool = true;
    car->getComponent<TraficAI>()->setEnabled(true);
  }
}

void aiscene::horonActive() {
  if (!HBool) return;
  world().find("horon")->getComponent<engine::AudioSource>()->play();
  HBool = false;
}

namespace {
void describe(engine::TypeBuilder<aiscene>& t) {
  t.field("raylegth", &aiscene::raylegth)
      .field("car", &aiscene::car)
      .field("origin", &aiscene::origin)
      .field("hit", &aiscene::hit)
      .field("cars", &aiscene::cars)
      .field("HBool", &aiscene::HBool)
      .method("horonActive", &aiscene::horonActive);
}
}  // namespace
ENGINE_COMPONENT(aiscene, "aiscene", describe)
