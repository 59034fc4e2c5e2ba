#include "gameplay/CheckPointGate.h"

#include "gameplay/CP.h"
#include "gameplay/GameplayTypes.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/physics/Collider.h"

void CheckPointGate::onTriggerEnter(engine::Collider& other) {
  if (!other.object().root().compareTag("Player")) return;
  if (CP* route = CP::Instantce.get()) route->Passed(object());
}

namespace {
void describe(engine::TypeBuilder<CheckPointGate>&) {}
}  // namespace
void registerCheckPointGate(engine::TypeRegistry& registry) {
  engine::registerComponent<CheckPointGate>(registry, "CheckPointGate", describe);
}
