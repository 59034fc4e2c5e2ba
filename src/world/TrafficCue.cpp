/*
 * Polls the enabled flag of the TraficAI beside it and turns a change into lamps and animation;
 * without a TraficAI it does nothing.
 */
#include "world/TrafficCue.h"

#include "platform/engine/TypeRegistry.h"
#include "platform/render/Animator.h"
#include "world/TraficAI.h"
#include "world/WorldTypes.h"

void TrafficCue::lateUpdate() {
  const auto* ai = object().getComponentPtr<TraficAI>();
  if (ai == nullptr) return;
  const int halt = ai->enabled() ? 0 : 1;
  // m_shown starts at -1, which equals neither value, so the first frame sets lamps and state
  // whichever way the flag stands.
  if (halt == m_shown) return;
  m_shown = halt;
  for (const auto& lamp : halted)
    if (engine::Object* o = lamp.get()) o->setActive(halt == 1);
  const std::string& state = halt == 1 ? haltedState : movingState;
  // An empty name leaves the Animator as it is; the lamps have switched all the same.
  if (!state.empty())
    if (auto* animator = object().getComponentPtr<engine::Animator>()) animator->Play(state);
}

namespace {
void describe(engine::TypeBuilder<TrafficCue>& t) {
  t.field("halted", &TrafficCue::halted)
      .field("movingState", &TrafficCue::movingState)
      .field("haltedState", &TrafficCue::haltedState);
}
}  // namespace
void registerTrafficCue(engine::TypeRegistry& registry) {
  engine::registerComponent<TrafficCue>(registry, "TrafficCue", describe);
}
