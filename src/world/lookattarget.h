#pragma once
// Keeps the object's forward axis on the object named "P" (found once, before
// the first frame, among active objects), with world up. Without a "P" it
// says so once and stays as it is.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

class lookattarget : public engine::Behaviour {
 public:
  static constexpr const char* kTargetName = "P";

  engine::Ref<engine::Object> target;

  void start() override;
  void update() override;
};
