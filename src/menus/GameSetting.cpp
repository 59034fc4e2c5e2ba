/*
 * Connects the settings screen's controls to the stored preferences. start() restores the saved
 * control scheme, shadows, steering value and volume, and the other methods apply or store a
 * change. Most of the work is done by DrivingSettings, which receives this component and so can
 * reach its widgets; only the steering value is read and written here directly.
 */
#include "menus/GameSetting.h"

#include <string>

#include "driving/DrivingSettings.h"
#include "menus/MenuTypes.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "state/Keys.h"

using engine::Prefs;

void GameSetting::start() {
  ChangeController(Prefs::getInt(keys::MyControls));
  DrivingSettings::applyStoredShadows(*this);
  // Must use the same key as SteeringMoveSpeed(), or the slider would not return to the value the
  // player chose.
  SteeringMoveValue->setValue(Prefs::getFloat(keys::SteeringMoveValue));
  DrivingSettings::applyStoredVolume(*this);
}

void GameSetting::ChangeController(int index) { DrivingSettings::changeController(*this, index); }

void GameSetting::shadowsOFF_Btn() {
  // The light is dereferenced only while shadowcheck is set, so directionlight may stay unassigned
  // when it is off. showShadows() runs in both cases.
  if (shadowcheck) DrivingSettings::setShadowStrength(*directionlight, false);
  DrivingSettings::showShadows(*this, false);
}

void GameSetting::shadowsON_Btn() {
  // Same condition as in shadowsOFF_Btn(); the two must stay alike, or shadows could be switched
  // one way and not back.
  if (shadowcheck) DrivingSettings::setShadowStrength(*directionlight, true);
  DrivingSettings::showShadows(*this, true);
}

void GameSetting::SteeringMoveSpeed() {
  Prefs::setFloat(keys::SteeringMoveValue, SteeringMoveValue->value());
  // Reads the preference back instead of logging the slider, so the log shows what was really
  // stored.
  engine::log::debug(std::to_string(Prefs::getFloat(keys::SteeringMoveValue)));
}

void GameSetting::AudioSliderValue() { DrivingSettings::storeVolume(*this); }

namespace {
// Each string repeats its member's name exactly, so a renamed member needs its string considered
// too.
void describe(engine::TypeBuilder<GameSetting>& t) {
  t.field("UIButtons", &GameSetting::UIButtons)
      .field("SteeringButton", &GameSetting::SteeringButton)
      .field("UI_buttonD_on", &GameSetting::UI_buttonD_on)
      .field("UI_buttonD_off", &GameSetting::UI_buttonD_off)
      .field("Steer_buttonR_on", &GameSetting::Steer_buttonR_on)
      .field("Steer_buttonR_off", &GameSetting::Steer_buttonR_off)
      .field("SteeringMoveValue", &GameSetting::SteeringMoveValue)
      .field("AudioSlider", &GameSetting::AudioSlider)
      .field("directionlight", &GameSetting::directionlight)
      .field("ShadowON", &GameSetting::ShadowON)
      .field("ShadowOFF", &GameSetting::ShadowOFF)
      .field("ON_Shadow_on", &GameSetting::ON_Shadow_on)
      .field("ON_Shadow_off", &GameSetting::ON_Shadow_off)
      .field("OFF_Shadow_on", &GameSetting::OFF_Shadow_on)
      .field("OFF_Shadow_off", &GameSetting::OFF_Shadow_off)
      .field("shadowcheck", &GameSetting::shadowcheck);
  t.method("ChangeController", &GameSetting::ChangeController)
      .method("shadowsOFF_Btn", &GameSetting::shadowsOFF_Btn)
      .method("shadowsON_Btn", &GameSetting::shadowsON_Btn)
      .method("SteeringMoveSpeed", &GameSetting::SteeringMoveSpeed)
      .method("AudioSliderValue", &GameSetting::AudioSliderValue);
}
}  // namespace
void registerGameSetting(engine::TypeRegistry& registry) {
  engine::registerComponent<GameSetting>(registry, "GameSetting", describe);
}
