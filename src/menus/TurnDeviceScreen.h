#pragma once
// The "turn your device" screen: the game is laid out for a phone held
// sideways, so a window taller than it is wide shows this screen over the
// whole of the scene (its own object, `Screen`, covers the screen and takes
// every tap) until it is turned back. Each scene's canvas carries one.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

class TurnDeviceScreen : public engine::Behaviour {
 public:
  engine::Ref<engine::Object> Screen;

  void start() override;
  void update() override;

 private:
  void follow();
};
