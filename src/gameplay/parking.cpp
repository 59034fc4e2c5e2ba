/*
 * Turns marker contacts into gauge progress and picks how the parking ends. The trigger callbacks
 * only set or clear p1 to p4, while update() fills the gauge and chooses between the two endings.
 * _parking stops update() once a bay is done, and ppichoo is the latch that lets just one ending
 * run. GameOver freezes the marker flags and blocks both endings. NextParking() removes the
 * current bay and rearms the flags; delayed steps are reached by name through invoke().
 */
#include "gameplay/parking.h"

#include <string>

#include "ads/AdsManagerKiv.h"
#include "gameplay/CP.h"
#include "gameplay/GamePlay.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/LevelScore.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "platform/vehicle/VehicleController.h"

engine::Ref<parking> parking::instance;

namespace {
// Searches the object itself and then its whole subtree, depth first. Whether an object is active
// plays no part, because update() asks before it switches the done marker on.
bool holdsFinishZone(const engine::Object& o) {
  if (o.compareTag("finish")) return true;
  for (std::size_t i = 0; i < o.childCount(); ++i)
    if (holdsFinishZone(*o.childPtr(i))) return true;
  return false;
}
}  // namespace

void parking::start() {
  // The scene must hold an object named "ParkingImage" with an Image, as the result is used
  // without a check.
  PI = world().find("ParkingImage")->getComponent<engine::Image>();
  instance = engine::Ref<parking>(this);
}

bool parking::touching(int marker) const {
  switch (marker) {
    case 1:
      return p1;
    case 2:
      return p2;
    case 3:
      return p3;
    case 4:
      return p4;
    default:
      return false;
  }
}

void parking::onTriggerStay(engine::Collider& other) {
  if (object().name() != "parking") return;
  engine::Object& o = other.object();
  // update() reaches the bay through this object, so its parent has to be the bay, with the done
  // marker as first child.
  parkingobj = engine::Ref<engine::Object>(&o);
  if (GameOver) return;
  if (o.compareTag("P1")) {
    // Remembered from the first marker alone; NextParking() needs it to know which bay to destroy
    // and which group it belongs to.
    currentParkingGO = o.parent();
    p1 = true;
  } else if (o.compareTag("P2")) {
    p2 = true;
  } else if (o.compareTag("P3")) {
    p3 = true;
  } else if (o.compareTag("P4")) {
    p4 = true;
  }
}

void parking::onTriggerExit(engine::Collider& other) {
  if (object().name() != "parking" || GameOver) return;
  engine::Object& o = other.object();
  bool* flag = o.compareTag("P1")   ? &p1
               : o.compareTag("P2") ? &p2
               : o.compareTag("P3") ? &p3
               : o.compareTag("P4") ? &p4
                                    : nullptr;
  if (flag == nullptr) return;
  *flag = false;
  PI->setFillAmount(0.f);
}

void parking::update() {
  // The flags persist between frames until an exit clears them, so the four contacts need not be
  // reported in the same frame.
  if (_parking || !p1 || !p2 || !p3 || !p4) return;
  // On a checkpoint route the bay waits for the last checkpoint.
  if (CP* route = CP::Instantce.get(); route != nullptr && !route->routeDone()) return;
  PI->setFillAmount(PI->fillAmount() + 0.01f);
  // The exact compare counts on the image capping its fill at 1, since steps of 0.01 need not add
  // up to precisely 1.
  if (PI->fillAmount() == 1.f) {
    engine::Ref<engine::Object> done = parkingobj->parent()->child(0);
    if (LevelScore* score = LevelScore::live(); score != nullptr && !GameOver)
      score->Parked(object(), *parkingobj->parent());
    if (holdsFinishZone(*done)) {
      handOverToFinish();
    } else {
      GameCompleteWithParking();
    }
    // Shown only after the bus has been made kinematic, so a finish zone inside the marker meets a
    // bus that is already held.
    done->setActive(true);
    _parking = true;
  }
}

void parking::handOverToFinish() {
  if (ppichoo || GameOver) return;
  _parking = true;
  GameComplete = true;
  ppichoo = true;
  // Held where it parked, so the finish zone shown next finds the bus in it.
  engine::Object& bus = object().root();
  bus.getComponent<engine::Rigidbody>()->setKinematic(true);
  bus.getComponent<vehicle::VehicleController>()->controllable = false;
  PI->setFillAmount(0.f);
  AdsManagerKiv::LogProgressionEvent(AdsManagerKiv::ProgressionStatus::Complete, "Tolvan", "Level");
}

void parking::GameCompleteWithParking() {
  if (ppichoo) return;
  if (GameOver) {
    PI->setFillAmount(0.f);
    return;
  }
  _parking = true;
  GameComplete = true;
  engine::log::debug("GameComple");
  engine::Object& bus = object().root();
  bus.getComponent<engine::Rigidbody>()->setKinematic(true);
  bus.getComponent<vehicle::VehicleController>()->controllable = false;
  world().find("FinishSound")->getComponent<engine::AudioSource>()->play();
  // The bus is stopped at once but the panel waits three seconds, leaving time for the finish
  // sound.
  invoke("GameCompletePanel", 3.f);
  world().find("sensor")->getComponent<engine::AudioSource>()->setEnabled(false);
  ppichoo = true;
  PI->setFillAmount(0.f);
}

void parking::NextParking() {
  engine::Ref<engine::Object> group = currentParkingGO->parent();
  // The current bay still counts here, so a group of one means no bay is left to move on to. With
  // three bays, the current one is destroyed and two remain.
  if (group->childCount() < 2) {
    GameCompleteWithParking();
    engine::log::debug("else is running");
    return;
  }
  engine::log::debug(std::to_string(group->childCount()) + " Parking Counter");
  PI->setFillAmount(0.f);
  _parking = false;
  p1 = p2 = p3 = p4 = false;
  // Kept separately because currentParkingGO is about to be destroyed and NextParkingOn() still
  // needs the group a second later.
  TotalParkings = group;
  world().destroy(*currentParkingGO);
  invoke("NextParkingOn", 1.f);
  counter += 1;
}

// The destroyed bay must have left the group by now, which makes the next bay child 0.
void parking::NextParkingOn() { TotalParkings->child(0)->setActive(true); }

// Score and ads are both optional, and the panel opens without them. GamePlay::GP must be set.
void parking::GameCompletePanel() {
  object().root().getComponent<vehicle::VehicleController>()->controllable = false;
  GamePlay::GP->GameComplete->setActive(true);
  if (LevelScore* score = LevelScore::live()) score->ShowResult();
  GamePlay::GP->ShowRateuspanel();
  if (AdsManagerKiv* ads = AdsManagerKiv::live("interstitial")) ads->ShowInterstitial();
  AdsManagerKiv::LogProgressionEvent(AdsManagerKiv::ProgressionStatus::Complete, "Tolvan", "Level");
}

namespace {
// The method names must match the strings given to invoke(), so renaming one means changing both.
void describe(engine::TypeBuilder<parking>& t) {
  t.field("GameOver", &parking::GameOver)
      .field("PI", &parking::PI)
      .field("currentParkingGO", &parking::currentParkingGO)
      .field("_parking", &parking::_parking)
      .field("TotalParkings", &parking::TotalParkings)
      .field("explosionPrefab", &parking::explosionPrefab)
      .method("GameCompleteWithParking", &parking::GameCompleteWithParking)
      .method("NextParking", &parking::NextParking)
      .method("NextParkingOn", &parking::NextParkingOn)
      .method("GameCompletePanel", &parking::GameCompletePanel);
}
}  // namespace
void registerParking(engine::TypeRegistry& registry) {
  engine::registerComponent<parking>(registry, "parking", describe);
}
