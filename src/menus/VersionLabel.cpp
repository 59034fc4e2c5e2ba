/*
 * Writes the prefix and the application's version into the Text on the same object, once, on
 * awake. If there is no Text, it logs a warning with the object's path, so the misplaced label can
 * be found, and changes nothing.
 */
#include "menus/VersionLabel.h"

#include "menus/MenuTypes.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Text.h"

void VersionLabel::awake() {
  auto* text = object().getComponentPtr<engine::Text>();
  if (text == nullptr) {
    engine::log::warning("VersionLabel on '" + object().path() + "': no Text to write the version into");
    return;
  }
  text->setText(prefix + std::string(engine::Application::version()));
}

namespace {
void describe(engine::TypeBuilder<VersionLabel>& t) { t.field("prefix", &VersionLabel::prefix); }
}  // namespace
void registerVersionLabel(engine::TypeRegistry& registry) {
  engine::registerComponent<VersionLabel>(registry, "VersionLabel", describe);
}
