#pragma once
// Shows a player why a traffic vehicle or a walker stands: while the TraficAI
// on the same object is off, the `halted` objects (brake lamps) are shown
// and the Animator, if any, plays `haltedState`; while it drives, the lamps
// are hidden and `movingState` plays. It acts only when the flag changes, so
// a state another component plays meanwhile (Human.Fire_On) stays.

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

class TrafficCue : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Object>> halted;
  std::string movingState;
  std::string haltedState;

  void lateUpdate() override;

 private:
  int m_shown = -1;  // -1 before the first frame, else 1 while halted
};
