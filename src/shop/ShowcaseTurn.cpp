#include "shop/ShowcaseTurn.h"

#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

void ShowcaseTurn::update() { object().rotate({0.f, degreesPerSecond * world().time().deltaTime, 0.f}); }

namespace {
void describe(engine::TypeBuilder<ShowcaseTurn>& t) {
  t.field("degreesPerSecond", &ShowcaseTurn::degreesPerSecond);
}
}  // namespace
ENGINE_COMPONENT(ShowcaseTurn, "ShowcaseTurn", describe)
