/*
 * Ends a figure in two steps: Fire_On changes how it looks and schedules Off, which destroys the
 * object after the delay.
 */
#include "world/Human.h"

#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/render/Animator.h"
#include "world/TraficAI.h"
#include "world/WorldTypes.h"

void Human::Fire_On() {
  Fire_partical->setActive(true);
  // Both branches play on an Animator, so the flag does not tell whether there is one: it picks
  // the fixed state "Idle" and leaves TraficAI alone, or idle_Ani with the TraficAI switched off.
  if (HasAnimator) {
    object().getComponent<engine::Animator>()->Play("Idle");
  } else {
    object().getComponent<TraficAI>()->setEnabled(false);
    object().getComponent<engine::Animator>()->Play(idle_Ani);
  }
  invoke("Off", kRemoveAfterSeconds);
}

void Human::Off() { world().destroy(object()); }

namespace {
void describe(engine::TypeBuilder<Human>& t) {
  t.field("idle_Ani", &Human::idle_Ani)
      .field("HasAnimator", &Human::HasAnimator)
      .field("Fire_partical", &Human::Fire_partical)
      .method("Fire_On", &Human::Fire_On)
      .method("Off", &Human::Off);
}
}  // namespace
void registerHuman(engine::TypeRegistry& registry) {
  engine::registerComponent<Human>(registry, "Human", describe);
}
