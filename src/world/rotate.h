#pragma once
// Spins scenery (a windmill, a fan): every frame the object turns by (x, y, z)
// degrees about its own axes, z, then x, then y. The step is per frame, not
// per second.

#include "platform/engine/Component.h"

class rotate : public engine::Behaviour {
 public:
  float x = 0.f;
  float y = 0.f;
  float z = 0.f;

  void update() override;
};
