#pragma once
// Shows or hides its own object from a UI event ("Canvas/Panel" →
// ActiveSwitch.Hide), for panels and hints that no game code closes.

#include "platform/engine/Component.h"

namespace engine {

class ActiveSwitch : public Component {
 public:
  void Show();
  void Hide();
  void Toggle();
};

}  // namespace engine
