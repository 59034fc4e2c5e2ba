#pragma once
// The driving settings as the settings screen (`GameSetting`) and the pause
// panel of play (`GamePlay`) both show them: the steering-scheme buttons, the
// shadow buttons and the volume slider. Both screens carry fields of the same
// names, so each step here is written once and takes the screen it acts for.
// What differs between the two (the light and camera of shadows, what the
// steering slider changes) stays in each screen.
//
// Every step ends where a field it needs is missing (a MissingReference
// throw), with the steps before it done, like any screen operation.

#include "platform/audio/AudioListener.h"
#include "platform/engine/Object.h"
#include "platform/engine/Prefs.h"
#include "platform/render/Light.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/SteeringSettings.h"
#include "state/Keys.h"

namespace DrivingSettings {

// The light's shadow strength with shadows on; off is 0.
inline constexpr float kShadowStrengthOn = 0.5f;

// Steering scheme: 0 the on-screen wheel, 1 the left/right buttons, 2 the
// wheel without touching the buttons' pictures or the stored choice; any
// other index changes nothing. The tilt flag is never switched on.
template <class Screen>
void changeController(Screen& s, int index) {
  auto& steering = vehicle::SteeringSettings::shared();
  switch (index) {
    case 0:
      steering.tilt = false;
      steering.wheel = true;
      s.UIButtons->setSprite(s.UI_buttonD_off);
      s.SteeringButton->setSprite(s.Steer_buttonR_on);
      engine::Prefs::setInt(keys::MyControls, 0);
      break;
    case 1:
      steering.tilt = false;
      steering.wheel = false;
      s.UIButtons->setSprite(s.UI_buttonD_on);
      s.SteeringButton->setSprite(s.Steer_buttonR_off);
      engine::Prefs::setInt(keys::MyControls, 1);
      break;
    case 2:
      steering.tilt = false;
      steering.wheel = true;
      break;
    default:
      break;
  }
}

inline void setShadowStrength(engine::Object& light, bool on) {
  light.getComponent<engine::Light>()->setShadowStrength(on ? kShadowStrengthOn : 0.f);
}

// The two shadow buttons' pictures, then the stored choice ("shadow" 1 = off).
template <class Screen>
void showShadows(Screen& s, bool on) {
  s.ShadowON->setSprite(on ? s.ON_Shadow_on : s.ON_Shadow_off);
  s.ShadowOFF->setSprite(on ? s.OFF_Shadow_off : s.OFF_Shadow_on);
  engine::Prefs::setInt(keys::shadow, on ? 0 : 1);
}

// The start step's shadows: the stored choice applied through the screen's
// own buttons, so the key is written back with the value just read.
template <class Screen>
void applyStoredShadows(Screen& s) {
  if (engine::Prefs::getInt(keys::shadow) == 1)
    s.shadowsOFF_Btn();
  else
    s.shadowsON_Btn();
}

// The volume slider moved: store its value, read it back, set the master volume.
template <class Screen>
void storeVolume(Screen& s) {
  engine::Prefs::setFloat(keys::AudioListenerValue, s.AudioSlider->value());
  engine::AudioListener::setVolume(engine::Prefs::getFloat(keys::AudioListenerValue));
}

// The start step's volume: the slider takes the stored value (limited to its
// range), then the master volume takes the slider's.
template <class Screen>
void applyStoredVolume(Screen& s) {
  s.AudioSlider->setValue(engine::Prefs::getFloat(keys::AudioListenerValue));
  engine::AudioListener::setVolume(s.AudioSlider->value());
}

}  // namespace DrivingSettings
