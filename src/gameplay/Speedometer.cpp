/*
 * Turns the registered vehicle's signed speed into a whole number and puts it in the label when it
 * differs from the last one written.
 */
#include "gameplay/Speedometer.h"

#include <cmath>
#include <string>

#include "gameplay/GameplayTypes.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/VehicleController.h"

int Speedometer::shown(float speedKmh) {
  // NaN and infinity have no whole number to round to, so they show as 0. A reverse speed of -12.6
  // shows as 13.
  if (!std::isfinite(speedKmh)) return 0;
  return static_cast<int>(std::lround(std::fabs(speedKmh)));
}

void Speedometer::update() {
  engine::Text* text = Value.get();
  if (text == nullptr) return;
  vehicle::VehicleController* bus = vehicle::VehicleController::registered.get();
  const int now = bus != nullptr ? shown(bus->speedKmh()) : 0;
  // The initial -1 matches no shown value, so the first update writes even a 0.
  if (now == m_shown) return;
  m_shown = now;
  text->setText(std::to_string(now));  // a few digits: no allocation
}

namespace {
void describe(engine::TypeBuilder<Speedometer>& t) { t.field("Value", &Speedometer::Value); }
}  // namespace
void registerSpeedometer(engine::TypeRegistry& registry) {
  engine::registerComponent<Speedometer>(registry, "Speedometer", describe);
}
