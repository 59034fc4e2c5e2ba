/*
 * Casts one ray a frame and turns what it meets into stop or go for the car's TraficAI through
 * setEnabled(). update() hands over to updateInRange() when a range is set. Both paths fill the
 * shared hit, and both use HBool, which horonActive() clears as it sounds the horn and the
 * branches without the bus set again.
 */
#include "world/aiscene.h"

#include "platform/engine/Log.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "world/SensorRay.h"
#include "world/TraficAI.h"
#include "world/WorldFields.h"
#include "world/WorldTypes.h"

namespace {
// A car's capsule carries the tag; the shell that gives it corners is a child.
bool isTraffic(const engine::Object& o) {
  // Looks one level up only: a part nested deeper than a direct child of the tagged object does
  // not count.
  if (o.compareTag("traffic")) return true;
  const engine::Object* up = o.parent().get();
  return up != nullptr && up->compareTag("traffic");
}
}  // namespace

void aiscene::update() {
  if (range > 0.f) {
    updateInRange();
    return;
  }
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

void aiscene::updateInRange() {
  TraficAI* ai = car->getComponentPtr<TraficAI>();
  // Along the route, at the height of the sensor: round a bend too.
  const glm::vec3 start = origin->position();
  glm::vec3 ahead = ai->pointAhead(range) - car->position();
  ahead.y = 0.f;
  // Below half a metre (0.25 is 0.5 squared) the sensor's own forward is used, since normalising a
  // near-zero vector gives no usable direction.
  ahead = glm::dot(ahead, ahead) > 0.25f ? glm::normalize(ahead) : origin->forward();
  // The ray may reach farther than range: with range 10, a bus met at 12 counts as a clear way.
  const bool seen = castSensorRay(world(), start, ahead, raylegth, hit) && hit.distance <= range;
  const bool bus = seen && hit.object->compareTag("Player");
  if (bus || (seen && isTraffic(*hit.object) && hit.object.get() != car.get())) {
    if (bus) {
      engine::log::debug("layerdfd");
      horonActive();
    } else {
      HBool = true;
    }
    ai->setEnabled(false);
    m_holding = true;
    return;
  }
  HBool = true;
  if (m_holding) ai->setEnabled(true);
  m_holding = false;
}

void aiscene::horonActive() {
  if (!HBool) return;
  soundHorn(world());
  HBool = false;
}

namespace {
void describe(engine::TypeBuilder<aiscene>& t) {
  t.field("raylegth", &aiscene::raylegth)
      .field("range", &aiscene::range)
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
