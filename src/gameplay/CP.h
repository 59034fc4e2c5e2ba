#pragma once
// Opens the first checkpoint of a level, or its final parking object when the
// level has no checkpoint.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

class CP : public engine::Behaviour {
 public:
  static engine::Ref<CP> Instantce;
  int totalCP = 0;
  engine::Ref<engine::Object> CheckPoints;
  engine::Ref<engine::Object> FinishiParking;

  void start() override;
  void CheckPointLogic();

 private:
  bool check = false;
};
