#pragma once
// One lockable colour swatch of the paint shop: its price, its stored key and
// whether it is still locked. Child 0 of the swatch is the lock overlay.

#include <string>

#include "platform/engine/Component.h"

class buycolor : public engine::Behaviour {
 public:
  bool Locked = true;
  int price = 500;
  std::string Unlock;  // the stored key: "UnlockColor" and the swatch's index

  void start() override;
  void unlocking();
};
