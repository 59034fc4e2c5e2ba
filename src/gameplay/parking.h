#pragma once
// The parking sequence, on the bus's child trigger object "parking": while the
// volume touches all four markers of a bay, the gauge "ParkingImage" fills by
// 0.01 per rendered frame; leaving a marker empties it; a full gauge completes
// the level. `NextParking` turns the group into a sequence of bays.
//
// A bay whose done marker holds a finish zone (every shipped bay) is finished
// by that zone: the full gauge holds the bus and shows the marker, and the
// finish zone's flow (one sound, one panel, one ad, the level advance) is the
// level's one completion. A bay without one completes here.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

namespace engine {
class Image;
}

class parking : public engine::Behaviour {
 public:
  static engine::Ref<parking> instance;
  bool GameOver = false;

 private:
  bool GameComplete = false;
  bool p1 = false, p2 = false, p3 = false, p4 = false;

 public:
  engine::Ref<engine::Image> PI;
  engine::Ref<engine::Object> currentParkingGO;
  bool _parking = false;

 private:
  int counter = 0;
  engine::Ref<engine::Object> parkingobj;

 public:
  engine::Ref<engine::Object> TotalParkings;
  engine::Ref<engine::Object> explosionPrefab;

 private:
  bool kichoo = false;
  bool ppichoo = false;

 public:
  void start() override;
  void update() override;
  void onTriggerStay(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

  void GameCompleteWithParking();
  void NextParking();
  void NextParkingOn();
  void GameCompletePanel();

 private:
  // The full gauge on a bay that the finish zone in its done marker finishes.
  void handOverToFinish();

 public:
  // For tests: which markers are touched, and whether the completion ran.
  bool touching(int marker) const;
  bool completed() const { return GameComplete; }
};
