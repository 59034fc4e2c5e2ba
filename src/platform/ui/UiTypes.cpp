/*
 * Adds the UI component types to the registry by calling their own register functions.
 */
#include "platform/ui/UiTypes.h"

void engine::registerUiTypes(engine::TypeRegistry& registry) {
  registerButton(registry);
  registerImage(registry);
  registerRectTransform(registry);
  registerScrollView(registry);
  registerSlider(registry);
  registerText(registry);
}
