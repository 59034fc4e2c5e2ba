#pragma once
// An on-screen driving control the on-screen input reads: a pedal or button
// (0 released, 1 held) or a steering wheel (-1 full left .. +1 full right).
// The on-screen input reads the UI module's buttons (held = 1) directly; any
// other widget, a steering wheel above all, takes part by implementing this.

#include "platform/engine/Component.h"

namespace vehicle {

class ControlSource : public engine::Component {
 public:
  virtual float pressed() const = 0;
};

}  // namespace vehicle
