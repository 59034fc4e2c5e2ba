#include "gameplay/CP.h"

#include "gameplay/GameplayTypes.h"
#include "platform/engine/Log.h"
#include "platform/engine/TypeRegistry.h"

engine::Ref<CP> CP::Instantce;

void CP::start() {
  CheckPointLogic();
  totalCP = static_cast<int>(CheckPoints->childCount());
  Instantce = engine::Ref<CP>(this);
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
      .method("CheckPointLogic", &CP::CheckPointLogic);
}
}  // namespace
void registerCP(engine::TypeRegistry& registry) { engine::registerComponent<CP>(registry, "CP", describe); }
