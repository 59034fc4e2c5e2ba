#pragma once
// A traffic vehicle's forward sensor: every frame an unbounded ray from
// `origin` along its forward axis. While it meets the bus (tag "Player") the
// vehicle's TraficAI is off; the first frame it meets anything else turns it
// on again; a ray into empty space changes nothing. The horn ("horon")
// sounds once per block, armed by a frame whose ray met something other than
// the bus, so the first block after the scene starts is silent.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/physics/Collision.h"

class aiscene : public engine::Behaviour {
 public:
  float raylegth = 0.f;
  engine::Ref<engine::Object> car;
  engine::Ref<engine::Object> origin;
  engine::RaycastHit hit;
  std::vector<engine::Ref<engine::Object>> cars;
  bool HBool = false;

  void update() override;
  void horonActive();
};
