#pragma once
// Fills its Image from empty to full over `seconds` of game time, from the
// moment its object shows: the bar of a loading screen whose length is fixed.

#include "platform/engine/Component.h"

class TimedFill : public engine::Behaviour {
 public:
  float seconds = 5.f;

  void onEnable() override;
  void update() override;

 private:
  float m_elapsed = 0.f;
};
