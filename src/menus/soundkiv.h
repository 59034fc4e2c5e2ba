#pragma once
// Keeps its own scene object, the game's persistent audio object (menu music,
// and the ads manager it carries), alive across every scene load. It makes no
// check for an earlier surviving copy: its scene, the splash, loads once.

#include "platform/engine/Component.h"

class soundkiv : public engine::Behaviour {
 public:
  void awake() override;
};
