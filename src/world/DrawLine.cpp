/*
 * Halts and releases traffic by switching the TraficAI of the cars gathered once at start. Each
 * update casts the sensor ray and takes one of two paths by the tag of what it hit. `h` links the
 * two: the release path arms the horn and the halt path uses it up.
 */
#include "world/DrawLine.h"

#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "world/SensorRay.h"
#include "world/TraficAI.h"
#include "world/WorldFields.h"
#include "world/WorldTypes.h"

void DrawLine::start() { cars = world().findAllWithTag("traffic"); }

void DrawLine::update() {
  if (!castSensorRay(world(), *origin, kDiagnosticLength, hit)) return;
  if (hit.object->compareTag("Player")) {
    Traffic_OFF();
    Horon();
  } else {
    // Set before each call, so the guard in Traffic_ON lets it through and the cars are enabled on
    // every frame with such a hit, not just the first.
    trafficon = true;
    Traffic_ON();
  }
}

void DrawLine::Traffic_ON() {
  if (!trafficon) return;
  for (const auto& car : cars) car->getComponent<TraficAI>()->setEnabled(true);
  trafficon = false;
  h = true;
}

void DrawLine::Traffic_OFF() {
  for (const auto& car : cars) car->getComponent<TraficAI>()->setEnabled(false);
}

void DrawLine::Horon() {
  // Armed again by Traffic_ON, which a ray into empty space does not reach: a bus that leaves the
  // ray and returns with nothing else hit in between stays silent.
  if (!h) return;
  soundHorn(world());
  h = false;
}

namespace {
void describe(engine::TypeBuilder<DrawLine>& t) {
  t.field("lineranderer", &DrawLine::lineranderer)
      .field("counter", &DrawLine::counter)
      .field("dist", &DrawLine::dist)
      .field("origin", &DrawLine::origin)
      .field("destination", &DrawLine::destination)
      .field("lineDrawSpeed", &DrawLine::lineDrawSpeed)
      .field("hit", &DrawLine::hit)
      .field("cars", &DrawLine::cars)
      .field("distance", &DrawLine::distance)
      .field("trafficon", &DrawLine::trafficon)
      .field("h", &DrawLine::h)
      .method("Traffic_ON", &DrawLine::Traffic_ON)
      .method("Traffic_OFF", &DrawLine::Traffic_OFF)
      .method("Horon", &DrawLine::Horon);
}
}  // namespace
void registerDrawLine(engine::TypeRegistry& registry) {
  engine::registerComponent<DrawLine>(registry, "DrawLine", describe);
}
