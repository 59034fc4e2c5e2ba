#pragma once
// The settings screen of the main menu: steering scheme, shadows, steering
// sensitivity and volume, stored and applied at once. Shares its steps with
// the pause panel of play through DrivingSettings.

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

namespace engine {
class Image;
class Slider;
class Sprite;
}  // namespace engine

class GameSetting : public engine::Behaviour {
 public:
  using SpritePtr = std::shared_ptr<engine::Sprite>;

  engine::Ref<engine::Image> UIButtons, SteeringButton;
  SpritePtr UI_buttonD_on, UI_buttonD_off, Steer_buttonR_on, Steer_buttonR_off;
  engine::Ref<engine::Slider> SteeringMoveValue, AudioSlider;
  engine::Ref<engine::Object> directionlight;
  engine::Ref<engine::Image> ShadowON, ShadowOFF;
  SpritePtr ON_Shadow_on, ON_Shadow_off, OFF_Shadow_on, OFF_Shadow_off;
  // Whether this screen changes `directionlight` at all (a menu may have none).
  bool shadowcheck = false;

  void start() override;

  void ChangeController(int index);
  void shadowsOFF_Btn();
  void shadowsON_Btn();
  void SteeringMoveSpeed();
  void AudioSliderValue();
};
