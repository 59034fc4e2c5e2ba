#pragma once
// Drives one traffic vehicle (or, with Human set, one walking pedestrian)
// round its closed route of waypoints with the capsule mover, and spins the
// wheels a fixed step per frame. The enabled flag is the stop/go switch the
// sensors use: a disabled vehicle stands still, wheels at rest, and keeps
// its place on the route, so enabling it resumes toward the same waypoint.
//
// The route: the children of `Points`, in order, copied into `wayPoints` when
// the object is created. `wayPoints` keeps the length the scene data gave;
// points beyond it are not driven (one warning names the object), and an
// empty array leaves the vehicle standing.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/physics/CharacterController.h"
#include "world/WorldFields.h"

class TraficAI : public engine::Behaviour {
 public:
  static constexpr float kArrivalDistance = 2.f;
  static constexpr float kWheelStepDegrees = -200.f;

  std::vector<engine::Ref<engine::Object>> tyer;
  float Tyer_speed = 200.f;
  engine::Ref<engine::Object> Points;
  world::TransformArray wayPoints;
  int gravity = 10;
  int rotationSpeed = 0;
  bool check = false;
  float speed = 0.f;
  engine::Ref<engine::CharacterController> cc;
  glm::vec3 des{0.f};
  engine::Ref<engine::Object> destination;
  bool canIMove = false;
  int index = 0;
  bool Human = false;

  void awake() override;
  void start() override;
  void update() override;

  void QuickMove(engine::Object& t);
  void Rotate_Tyer();
  // Where the vehicle will be after `metres` more of its route (from where it
  // stands, through the waypoint it heads for and those after it, round the
  // loop): what a driver watching it, or its own sensor, expects of it.
  glm::vec3 pointAhead(float metres) const;
};
