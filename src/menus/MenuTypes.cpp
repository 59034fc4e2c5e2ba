/*
 * Fills the given registry by calling each menu class's own register function; a new menu
 * component needs its call here besides its declaration in the header.
 */
#include "menus/MenuTypes.h"

void registerMenuTypes(engine::TypeRegistry& registry) {
  registerDeviceHint(registry);
  registerGameSetting(registry);
  registerKeyBindings(registry);
  registerLevelSelection(registry);
  registerMainMenu(registry);
  registerMenuNavigation(registry);
  registerPrivacyPolicy(registry);
  registerQualitySetting(registry);
  registerSoundkiv(registry);
  registerSplash(registry);
  registerTurnDeviceScreen(registry);
  registerVersionLabel(registry);
}
