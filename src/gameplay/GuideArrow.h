#pragma once
// The HUD's guide to the task: an arrow near the top of the screen that
// turns to point from the bus at what it must drive to next, with the
// distance in metres. On a checkpoint route that is the next gate (the shown
// child of the level's "CheckPoints"); once the route is done, or on a level
// without one, it is the open point of "TotalParkings". The arrow hides when
// there is nothing left to drive to: the bay's gauge is full, the level is
// won or lost, or its data was bad and there is no level.
//
// Up on the screen is the bus's heading; the arrow turns counter-clockwise
// for a target on the bus's left.

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

namespace engine {
class Text;
}
class CP;
class GamePlay;

class GuideArrow : public engine::Behaviour {
 public:
  engine::Ref<engine::Object> pointer;  // what shows and hides: the arrow's card
  engine::Ref<engine::Object> arrow;    // turned to the target
  engine::Ref<engine::Text> distance;   // "42 m"

  void start() override { aim(); }
  // After the frame's moves, so the frame drawn shows where the bus is now.
  void lateUpdate() override { aim(); }

  // What the arrow points at (null while hidden), its angle in degrees off
  // the bus's heading (positive: to the left) and the distance to it.
  engine::Object* target() const { return m_target.get(); }
  float angle() const { return m_angle; }
  float metres() const { return m_metres; }

  // The angle in degrees, in (-180, 180], from `forward` to the direction
  // from `from` to `to`, both flattened onto the ground; positive turns left
  // (counter-clockwise seen from above). 0 when the two points coincide.
  static float angleTo(glm::vec3 forward, glm::vec3 from, glm::vec3 to);

 private:
  void aim();
  engine::Object* findTarget();

  engine::Ref<GamePlay> m_game;
  engine::Ref<CP> m_route;
  engine::Ref<engine::Object> m_parkings;
  engine::Ref<engine::Object> m_target;
  float m_angle = 0.f;
  float m_metres = 0.f;
  int m_shownMetres = -1;
};
