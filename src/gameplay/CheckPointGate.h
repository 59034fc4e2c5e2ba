#pragma once
// One checkpoint of a level's route: a trigger across the road, a child of
// the level's "CheckPoints". The bus driving through it tells `CP`, which
// hides it and shows the next one.

#include "platform/engine/Component.h"

class CheckPointGate : public engine::Behaviour {
 public:
  void onTriggerEnter(engine::Collider& other) override;
};
