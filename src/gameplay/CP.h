#pragma once
// Opens the first checkpoint of a level, or its final parking object when the
// level has no checkpoint.
//
// A level's checkpoints are a route: each is a gate across the road
// (`CheckPointGate`) shown one at a time; driving through one opens the
// next, and the bay fills its gauge only once the last is passed. With a
// `timeLimit`, the level is lost when the time runs out before the park.
// On such a level the HUD's "RouteStatus" shows the gates passed and the time
// left.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

class CP : public engine::Behaviour {
 public:
  static engine::Ref<CP> Instantce;
  int totalCP = 0;
  engine::Ref<engine::Object> CheckPoints;
  engine::Ref<engine::Object> FinishiParking;

  float timeLimit = 0.f;  // seconds from the start to the park; 0: no limit

  void start() override;
  void update() override;
  void CheckPointLogic();

  // The bus drove through `gate`, a child of `CheckPoints`: it hides and the next one shows.
  void Passed(engine::Object& gate);
  // Every checkpoint passed (at once on a level without any).
  bool routeDone() const { return passed >= totalCP; }
  int checkpointsPassed() const { return passed; }

 private:
  void showStatus();

  bool check = false;
  int passed = 0;
  bool timeUp = false;
  engine::Ref<engine::Object> m_statusPanel;
  int m_shownSeconds = -1;
};
