#pragma once
// The rules of driving a level, on the root object of the live bus: crashes
// and fail zones cost a spare life and respawn the bus, or lose the level,
// once per incident (a further crash or fail zone before the respawn, or
// after the loss, does nothing);
// life pickups add a life and move the respawn point; the finish zone
// completes the level; a warning sound follows obstacle volumes.

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

namespace engine {
class Material;
class Image;
}  // namespace engine
namespace vehicle {
class VehicleController;
}

class Player : public engine::Behaviour {
 public:
  std::shared_ptr<engine::Material> CollisionMaterial;

 private:
  bool GameOver = false;
  bool GameComplete = false;
  std::vector<engine::Ref<vehicle::VehicleController>> carControllers;
  bool p1 = false, p2 = false, p3 = false, p4 = false;
  engine::Ref<engine::Image> PI;

 public:
  engine::Ref<engine::Object> explosionPrefab;

 private:
  bool kichoo = false;
  bool ppichoo = false;
  bool onetime = false;
  bool lifecheck = false;

 public:
  engine::Ref<engine::Object> CurrentSpawnPosition;
  int MaxLifes = 2;

  void start() override;
  void onCollisionEnter(const engine::Collision& collision) override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

  void respawncar();
  void DriveFarword();
  void GameCompletePanel();
  void GameOverPanel();
  // The level's time limit ran out before the park: the level is lost.
  void TimeUp();

  // For tests and scripts: the rule flags.
  bool gameOver() const { return GameOver; }
  bool gameComplete() const { return GameComplete; }
  bool incidentPending() const { return kichoo; }

 private:
  bool noSpareLife() const;
  void stopParking();
  void freeze(bool frozen);
  void setControllable(bool controllable);
  void crashEffect(const glm::vec3& point, const glm::vec3& normal);
  void setSensor(bool on);
};
