/*
 * Adds speed times frame time to the object's yaw on each update, so the turn rate does not depend
 * on the frame rate: at 12 degrees per second a 0.5 s frame turns 6 degrees.
 */
#include "shop/ShowcaseTurn.h"

#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "shop/ShopTypes.h"

void ShowcaseTurn::update() { object().rotate({0.f, degreesPerSecond * world().time().deltaTime, 0.f}); }

namespace {
void describe(engine::TypeBuilder<ShowcaseTurn>& t) {
  t.field("degreesPerSecond", &ShowcaseTurn::degreesPerSecond);
}
}  // namespace
void registerShowcaseTurn(engine::TypeRegistry& registry) {
  engine::registerComponent<ShowcaseTurn>(registry, "ShowcaseTurn", describe);
}
