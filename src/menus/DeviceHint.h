#pragma once
// A hint that names the controls of the device in the player's hand: the
// Text on its object shows `touch`, `keyboard` or `controller`, whichever
// device the world's actions were last used with, and changes when the
// player picks up another. "{gas}", "{brake}", "{left}", "{right}", "{gear}",
// "{camera}" and "{pause}" in a text are replaced by the first key or button
// bound to that action on that device ("Press {gear} to reverse" reads
// "Press X to reverse", or the key the player chose instead). An empty text
// hides the hint on that device, and an Image on its object (a key cap's
// backing) with it.

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/InputMap.h"

class DeviceHint : public engine::Behaviour {
 public:
  std::string touch;
  std::string keyboard;
  std::string controller;

  void start() override;
  void update() override;

  // `text` with each placeholder replaced for `device` (tests, the screens).
  static std::string fill(const std::string& text, const engine::InputMap& actions, engine::Device device);

 private:
  void show(engine::Device device);
  bool m_shown = false;
  engine::Device m_device = engine::Device::Touch;
};
