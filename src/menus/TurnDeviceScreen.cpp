/*
 * Keeps one object active while the window is taller than it is wide, checking at start and again
 * on each update. No state is kept here: the object's own active flag is compared with the current
 * size.
 */
#include "menus/TurnDeviceScreen.h"

#include "menus/MenuTypes.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/ui/UiSystem.h"

void TurnDeviceScreen::start() { follow(); }
void TurnDeviceScreen::update() { follow(); }

void TurnDeviceScreen::follow() {
  auto* ui = world().system<engine::UiSystem>();
  engine::Object* screen = Screen.get();
  if (ui == nullptr || screen == nullptr) return;
  const glm::ivec2 size = ui->screenSize();
  const bool portrait = size.y > size.x;
  // 1080x1920 shows the screen, while a square window counts as not portrait. The comparison
  // limits setActive to real changes.
  if (screen->activeSelf() != portrait) screen->setActive(portrait);
}

namespace {
void describe(engine::TypeBuilder<TurnDeviceScreen>& t) { t.field("Screen", &TurnDeviceScreen::Screen); }
}  // namespace
void registerTurnDeviceScreen(engine::TypeRegistry& registry) {
  engine::registerComponent<TurnDeviceScreen>(registry, "TurnDeviceScreen", describe);
}
