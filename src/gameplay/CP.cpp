#include "gameplay/CP.h"

#include "gameplay/GameplayTypes.h"
#include "gameplay/Player.h"
#include "platform/engine/Log.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

engine::Ref<CP> CP::Instantce;

void CP::start() {
  CheckPointLogic();
  totalCP = static_cast<int>(CheckPoints->childCount());
  Instantce = engine::Ref<CP>(this);
}

void CP::Passed(engine::Object& gate) {
  if (!gate.activeSelf() || gate.parentPtr() != CheckPoints.get()) return;
  gate.setActive(false);
  ++passed;
  engine::log::info("checkpoint " + std::to_string(passed) + " of " + std::to_string(totalCP));
  const std::size_t next = gate.siblingIndex() + 1;
  if (next < CheckPoints->childCount()) CheckPoints->child(next)->setActive(true);
}

void CP::update() {
  if (timeLimit <= 0.f || timeUp || world().time().timeSinceLevelLoad < timeLimit) return;
  timeUp = true;
  if (Player* bus = world().findComponent<Player>()) bus->TimeUp();
}

void CP::CheckPointLogic() {
  if (CheckPoints->childCount() == 0) {
    FinishiParking->setActive(true);
    return;
  }
  engine::log::info("chalooo");
  CheckPoints->child(0)->setActive(true);
}

namespace {
void describe(engine::TypeBuilder<CP>& t) {
  t.field("totalCP", &CP::totalCP)
      .field("CheckPoints", &CP::CheckPoints)
      .field("FinishiParking", &CP::FinishiParking)
      .field("timeLimit", &CP::timeLimit)
      .method("CheckPointLogic", &CP::CheckPointLogic);
}
}  // namespace
void registerCP(engine::TypeRegistry& registry) { engine::registerComponent<CP>(registry, "CP", describe); }
