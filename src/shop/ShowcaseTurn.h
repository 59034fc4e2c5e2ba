#pragma once
// Turns its object slowly about the vertical axis: the bus on show in the
// paint shop. Game seconds, so a paused game stops it.

#include "platform/engine/Component.h"

class ShowcaseTurn : public engine::Behaviour {
 public:
  float degreesPerSecond = 12.f;

  void update() override;
};
