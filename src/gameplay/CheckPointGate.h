#pragma once
// One checkpoint of a level's route: a trigger across the road, a child of
// the level's "CheckPoints". The bus driving through it tells `CP`, which
// hides it and shows the next one.
//
// A bus stop is a checkpoint with `waitSeconds`: a zone along the kerb at a
// shelter. The bus must stand still in it; the passengers (`boarders`, walkers
// waiting at the shelter) then walk to the door, and once the bus has stood
// `waitSeconds` they are aboard and the stop is passed. Moving off earlier
// starts the wait again.

#include <glm/glm.hpp>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

class CheckPointGate : public engine::Behaviour {
 public:
  float waitSeconds = 0.f;
  std::vector<engine::Ref<engine::Object>> boarders;
  // How near the stop's mark the bus must stand: across, along (metres) and
  // its heading (degrees off the kerb).
  glm::vec3 standWithin{0.6f, 2.5f, 10.f};
  // The bus stands still below this speed, km/h.
  static constexpr float kStandingKmh = 1.f;

  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerStay(engine::Collider& other) override;
  void update() override;

  float waited() const { return m_waited; }

 private:
  // When physics last reported the bus standing inside: its steps (50 a
  // second) need not fall in every frame.
  double m_lastStanding = -1.0;
  float m_waited = 0.f;
};
