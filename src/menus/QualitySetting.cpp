/*
 * Turns a chosen quality index into a stored level, a renderer preset and a lit button. The store
 * holds the index plus one, so start() takes one off before lighting a button and SetQuality()
 * adds it back; showChoice() works in indexes only.
 */
#include "menus/QualitySetting.h"

#include <string>

#include "menus/MenuTypes.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/render/QualityPreset.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Image.h"
#include "state/Keys.h"
#include "state/Ranges.h"

// A stored level outside 1..3 (a damaged store) lights no button.
void QualitySetting::start() {
  // A stored 2 becomes index 1 and lights Medium. A plain subtraction would overflow on the
  // smallest int.
  showChoice(keys::addSaturating(engine::Prefs::getInt(keys::QualityLevel), -1));
}

void QualitySetting::SetQuality(int level) {
  const auto& presets = engine::QualityPreset::all();
  // Checked before the cast below, which would turn a negative level into a huge index.
  if (level < 0 || level >= static_cast<int>(presets.size())) {
    engine::log::warning("QualitySetting: no picture quality " + std::to_string(level));
    return;
  }
  const auto& preset = presets[static_cast<std::size_t>(level)];
  engine::Prefs::setInt(keys::QualityLevel, level + 1);
  // The choice is already stored here, so it is kept even in a world without a render system.
  if (auto* renderer = world().system<engine::RenderSystem>()) renderer->applyQuality(preset);
  engine::log::info(std::string("picture quality: ") + preset.name + " (chosen)");
  showChoice(level);
}

void QualitySetting::showChoice(int level) {
  const engine::Ref<engine::Image>* buttons[] = {&Low, &Medium, &High};
  for (int i = 0; i < 3; ++i)
    if (*buttons[i]) (*buttons[i])->setSprite(i == level ? onSprite : offSprite);
}

namespace {
void describe(engine::TypeBuilder<QualitySetting>& t) {
  t.field("Low", &QualitySetting::Low)
      .field("Medium", &QualitySetting::Medium)
      .field("High", &QualitySetting::High)
      .field("onSprite", &QualitySetting::onSprite)
      .field("offSprite", &QualitySetting::offSprite);
  t.method("SetQuality", &QualitySetting::SetQuality);
}
}  // namespace
void registerQualitySetting(engine::TypeRegistry& registry) {
  engine::registerComponent<QualitySetting>(registry, "QualitySetting", describe);
}
