#pragma once
// The speedometer of the HUD: the bus's speed in whole km/h, forward or
// back, in the Text `Value`. It reads the registered vehicle controller (the
// bus in the gameplay scene) each frame and writes the label only when the
// shown number changes, so a steady speed costs nothing.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace engine {
class Text;
}

class Speedometer : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> Value;

  // The number shown for a speed: whole km/h, rounded, without a sign.
  static int shown(float speedKmh);

  void update() override;

 private:
  int m_shown = -1;  // nothing written yet
};
