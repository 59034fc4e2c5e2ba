#pragma once
// A pedestrian figure (next to an Animator and, for a walker, a TraficAI in
// walker mode). Fire_On, bound to whatever the scene data chooses, shows the
// effect object, plays an idle state and removes the figure 5 s later.

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

class Human : public engine::Behaviour {
 public:
  static constexpr float kRemoveAfterSeconds = 5.f;

  std::string idle_Ani = "idle";
  bool HasAnimator = false;
  engine::Ref<engine::Object> Fire_partical;

  void Fire_On();
  void Off();
};
