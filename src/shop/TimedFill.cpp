/*
 * Adds up frame time and writes the share of `seconds` that has passed to the Image on the same
 * object; each enable starts again from empty.
 */
#include "shop/TimedFill.h"

#include <algorithm>

#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "shop/ShopTypes.h"

void TimedFill::onEnable() {
  m_elapsed = 0.f;
  object().getComponent<engine::Image>()->setFillAmount(0.f);
}

void TimedFill::update() {
  m_elapsed += world().time().deltaTime;
  // With 5 s set, 2 s give 0.4, and past the end it stays at 1. A length of 0 or less fills the
  // bar at once instead of dividing by it.
  float amount = seconds > 0.f ? std::min(m_elapsed / seconds, 1.f) : 1.f;
  object().getComponent<engine::Image>()->setFillAmount(amount);
}

namespace {
void describe(engine::TypeBuilder<TimedFill>& t) { t.field("seconds", &TimedFill::seconds); }
}  // namespace
void registerTimedFill(engine::TypeRegistry& registry) {
  engine::registerComponent<TimedFill>(registry, "TimedFill", describe);
}
