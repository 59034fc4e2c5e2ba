#include "world/aiscene.h"

#include "platform/engine/Log.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "world/SensorRay.h"
#include "world/TraficAI.h"
#include "world/WorldFields.h"
#include "world/WorldTypes.h"

void aiscene::update() {
  if (!castSensorRay(world(), *origin, raylegth, hit)) return;
  if (hit.object->compareTag("Player")) {
    engine::log::debug("layerdfd");
    horonActive();
    car->getComponent<TraficAI>()->setEnabled(false);
  } else {
    HBool = true;
    car->getComponent<TraficAI>()->setEnabled(true);
  }
}

void aiscene::horonActive() {
  if (!HBool) return;
  soundHorn(world());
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
void registerAiscene(engine::TypeRegistry& registry) {
  engine::registerComponent<aiscene>(registry, "aiscene", describe);
}
