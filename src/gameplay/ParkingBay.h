#pragma once
// Sizes one parking point made from templates/props/parking_point.json to its
// bay: the painted highlight, the done marker and its finish zone, and the
// four corner markers P1..P4 the bus's parking volume must touch at once.
// A level sets only the two numbers, as overrides:
//   "ParkingBay.size": [width, length]   the bay, in metres
//   "ParkingBay.markers": [x, z]         each marker's offset from the bay centre
// The markers decide how exactly the bus must stand (see docs/levels.md).

#include <glm/glm.hpp>

#include "platform/engine/Component.h"

class ParkingBay : public engine::Behaviour {
 public:
  glm::vec2 size{4.5f, 15.f};
  glm::vec2 markers{0.5f, 5.f};

  void awake() override { layout(); }
  // Places and sizes the children; safe to call again. Logs a missing child.
  void layout();
};
