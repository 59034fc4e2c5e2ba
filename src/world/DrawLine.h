#pragma once
// A stop sensor in the level (a crossing): every frame an unbounded ray from
// `origin` along its forward axis. While it meets the bus every traffic
// object collected at the start is halted and the horn sounds once per
// block (armed from the start); the first frame it meets anything else
// releases them all; a ray into empty space changes nothing. The sensor and
// the vehicles' own sensors may override one another within a frame: the
// last write decides. Scene data therefore lists stop sensors before the
// traffic: a vehicle released here then meets its own sensor before it
// drives (a component enabled in a frame runs after those already enabled).

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/physics/Collision.h"
#include "platform/render/LineRenderer.h"

class DrawLine : public engine::Behaviour {
 public:
  static constexpr float kDiagnosticLength = 20.f;

  engine::Ref<engine::LineRenderer> lineranderer;
  float counter = 0.f;
  float dist = 0.f;
  engine::Ref<engine::Object> origin;
  engine::Ref<engine::Object> destination;
  float lineDrawSpeed = 6.f;
  engine::RaycastHit hit;
  std::vector<engine::Ref<engine::Object>> cars;
  float distance = 2.f;
  bool trafficon = false;
  bool h = true;

  void start() override;
  void update() override;

  void Traffic_ON();
  void Traffic_OFF();
  void Horon();
};
