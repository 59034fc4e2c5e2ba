/*
 * Looks its target up by name in start() and turns toward it in update().
 */
#include "world/lookattarget.h"

#include "platform/engine/Log.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "world/WorldTypes.h"

void lookattarget::start() {
  // The lookup replaces any value the target field held, even with null when nothing is found.
  target = world().find(kTargetName);
  if (!target)
    engine::log::warning("lookattarget on '" + object().path() + "': no active object named '" + kTargetName +
                         "' to face");
}

void lookattarget::update() {
  // A null handle skips the turn.
  if (engine::Object* t = target.get()) object().lookAt(t->position());
}

namespace {
void describe(engine::TypeBuilder<lookattarget>& t) { t.field("target", &lookattarget::target); }
}  // namespace
void registerLookattarget(engine::TypeRegistry& registry) {
  engine::registerComponent<lookattarget>(registry, "lookattarget", describe);
}
