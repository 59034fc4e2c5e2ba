#pragma once
// A traffic vehicle's forward sensor: every frame a ray from `origin` along
// its forward axis. The horn ("horon") sounds once per block, armed by a frame
// whose ray met something other than the bus, so the first block after the
// scene starts is silent.
//
// With `range` 0 the ray is unbounded: while it meets the bus (tag "Player")
// the vehicle's TraficAI is off; the first frame it meets anything else turns
// it on again; a ray into empty space changes nothing.
//
// With a `range`, what the car sees is what lies within it, along the way it
// is about to drive (the ray aims at the point of its route `range` metres on,
// so it follows a bend): the bus or another car (an object tagged "traffic",
// or a part of one) halts it, and it goes on
// in the first frame its way is clear (nothing within range, or only a wall or
// the road's furniture), however the car stands. So a car halted while its
// ray swept round a turn, and then points into empty space, is not left
// standing for good. It releases only a halt of its own: a car a crossing's
// stop sensor holds stays held.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/physics/Collision.h"

class aiscene : public engine::Behaviour {
 public:
  float raylegth = 0.f;
  float range = 0.f;  // metres the sensor sees; 0 for an unbounded ray
  engine::Ref<engine::Object> car;
  engine::Ref<engine::Object> origin;
  engine::RaycastHit hit;
  std::vector<engine::Ref<engine::Object>> cars;
  bool HBool = false;

  void update() override;
  void horonActive();

 private:
  void updateInRange();
  bool m_holding = false;  // this sensor halted the car, and it alone releases it
};
