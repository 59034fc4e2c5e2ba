#pragma once
// Removes its object a set number of game seconds after the object starts:
// effects such as the crash explosion clean themselves up.

#include "platform/engine/Component.h"

namespace engine {

class Lifetime : public Component {
 public:
  float seconds = 2.f;  // 0 or less: gone at the end of its first frame
  void start() override;
};

}  // namespace engine
