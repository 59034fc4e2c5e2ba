/*
 * Turns the bus's collisions and trigger entries into lives lost, respawns, a lost level or a
 * completed one. A handler sets its flags at once and schedules the follow-up, a respawn or a
 * panel, by method name with a delay. An incident raises `kichoo`, which shuts out further crashes
 * and fail zones until `respawncar` lowers it; a losing incident schedules no respawn. The spare
 * lives are kept in Prefs, and the parking gauge's state in the `parking` singleton, which a loss
 * also has to stop.
 */
#include "gameplay/Player.h"

#include <glm/gtx/quaternion.hpp>

#include "ads/AdsManagerKiv.h"
#include "gameplay/DashboardGearKiv.h"
#include "gameplay/GamePlay.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/LevelScore.h"
#include "gameplay/parking.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/OnScreenInput.h"
#include "platform/vehicle/VehicleController.h"
#include "state/Keys.h"
#include "state/Ranges.h"

using engine::Prefs;

void Player::start() {
  setControllable(true);
  // The first respawn point is the object tagged PlayerPos; a life pickup replaces it later.
  CurrentSpawnPosition = world().findWithTag("PlayerPos");
  carControllers.clear();
  for (auto* c : world().findComponents<vehicle::VehicleController>()) carControllers.emplace_back(c);
}

// With MaxLifes at 2, a stored 1 or 2 can be spent; 0, a negative count or 3 and above counts as
// no spare life.
bool Player::noSpareLife() const {
  int life = Prefs::getInt(keys::Life);
  return life < 1 || life > MaxLifes;
}

// Shared by the three ways to lose: crash, fail zone and time limit. Needs a live `parking`
// instance.
void Player::stopParking() {
  parking::instance->GameOver = true;
  parking::instance->_parking = true;
  parking::instance->PI->setFillAmount(0.f);
}

void Player::freeze(bool frozen) { object().getComponent<engine::Rigidbody>()->setKinematic(frozen); }

void Player::setControllable(bool controllable) {
  object().getComponent<vehicle::VehicleController>()->controllable = controllable;
}

void Player::setSensor(bool on) {
  world().find("sensor")->getComponent<engine::AudioSource>()->setEnabled(on);
}

// Turns the effect's up axis onto the contact normal, so a normal of (1, 0, 0) lays it along x.
// The normal must not be zero, since it is normalised first.
void Player::crashEffect(const glm::vec3& point, const glm::vec3& normal) {
  glm::quat up = glm::rotation(glm::vec3(0.f, 1.f, 0.f), glm::normalize(normal));
  world().instantiate(*explosionPrefab, point, up);
}

void Player::onCollisionEnter(const engine::Collision& collision) {
  engine::Object& other = *collision.gameObject;
  if (!other.compareTag("hurdle") && !other.compareTag("traffic")) return;
  // This guard comes before the hit is counted, so one incident adds one hit however many
  // obstacles the bus touches.
  if (kichoo || GameComplete) return;
  if (LevelScore* score = LevelScore::live()) score->Hit();
  // Without contact points the effect appears at the bus's own position, upright.
  glm::vec3 point = collision.contacts.empty() ? object().position() : collision.contacts[0].point;
  glm::vec3 normal = collision.contacts.empty() ? glm::vec3(0, 1, 0) : collision.contacts[0].normal;
  if (noSpareLife()) {
    GameOver = true;
    stopParking();
    engine::log::debug("pichkiooouuuun");
    GamePlay::GP->HitSounds->child(static_cast<std::size_t>(GamePlay::GP->soundnumbr))
        ->getComponent<engine::AudioSource>()
        ->play();
    freeze(true);
    setControllable(false);
    // An obstacle without a renderer of its own (a group, a bare collider)
    // is repainted through its first child that has one, or not at all;
    // the effect and the panel follow either way.
    engine::Renderer* renderer = other.getComponentInChildren<engine::Renderer>();
    if (renderer != nullptr) {
      renderer->setMaterial(CollisionMaterial);
    } else {
      engine::log::warning("Player: '" + other.path() + "' has no renderer to repaint");
    }
    crashEffect(point, normal);
    invoke("GameOverPanel", 2.f);
    setSensor(false);
  } else {
    freeze(true);
    setControllable(false);
    crashEffect(point, normal);
    if (!onetime) {
      // The last life can still be spent: starting from 2, the first incident leaves 1, the second
      // leaves 0 and still respawns, and the third loses the level.
      Prefs::setInt(keys::Life, Prefs::getInt(keys::Life) - 1);
      onetime = true;
      engine::log::debug("life minus");
      GamePlay::GP->LifeImages();  // the heart goes out as the life is lost
    }
    invoke("respawncar", 2.f);
    engine::log::debug("getting life");
  }
  // Raised in both branches; after a spent life `respawncar` clears it two seconds later.
  kichoo = true;
}

// The tag decides the outcome. An obstacle's trigger volume only switches the warning sound on;
// the crash itself arrives through `onCollisionEnter`.
void Player::onTriggerEnter(engine::Collider& collider) {
  engine::Object& other = collider.object();
  if (other.compareTag("finish")) {
    if (ppichoo || GameOver) return;
    // From here `onCollisionEnter` ignores crashes, so a bump in the three seconds before the
    // panel costs nothing.
    GameComplete = true;
    engine::log::debug("GameComple");
    other.child(0)->setActive(true);
    setControllable(false);
    world().find("FinishSound")->getComponent<engine::AudioSource>()->play();
    invoke("GameCompletePanel", 3.f);
    setSensor(false);
    ppichoo = true;
  } else if (other.compareTag("hurdle")) {
    setSensor(true);
  } else if (other.compareTag("life")) {
    other.child(1)->setActive(true);
    // The pickup stays for another second, so its collider goes off now to keep a second entry
    // from granting another life.
    other.getComponent<engine::BoxCollider>()->setEnabled(false);
    world().find("life")->getComponent<engine::AudioSource>()->play();
    engine::Ref<engine::Object> marker = other.child(0);
    CurrentSpawnPosition = marker;
    marker->setParent(nullptr, true);  // the respawn point outlives the pickup
    int life = Prefs::getInt(keys::Life);
    if (life == MaxLifes) {
      Prefs::setInt(keys::Life, 2);
    } else if (life < MaxLifes) {
      // A negative count is lifted to 0 before adding, so -1 and 0 both become 1. A count above
      // MaxLifes is left unchanged.
      Prefs::setInt(keys::Life, std::max(life, 0) + 1);
    }
    GamePlay::GP->LifeImages();
    world().destroy(other, 1.f);
  } else if (other.compareTag("GO")) {
    // One incident costs one life and one loss is one loss: while the bus
    // awaits its respawn, or the level is lost, a further fail zone (the
    // bus straddling two) does nothing.
    if (kichoo) return;
    if (LevelScore* score = LevelScore::live()) score->Hit();
    if (noSpareLife()) {
      GameOver = true;
      stopParking();
      engine::log::debug("pichkiooouuuun");
      invoke("GameOverPanel", 1.f);
      setSensor(false);
    } else {
      freeze(true);
      setControllable(false);
      if (!onetime) {
        Prefs::setInt(keys::Life, Prefs::getInt(keys::Life) - 1);
        onetime = true;
        engine::log::debug("life minus");
        GamePlay::GP->LifeImages();  // the heart goes out as the life is lost
      }
      // A fail zone respawns the bus after half a second, where a crash leaves two seconds for its
      // effect.
      invoke("respawncar", 0.5f);
    }
    kichoo = true;
  }
}

void Player::onTriggerExit(engine::Collider& collider) {
  if (collider.object().compareTag("hurdle")) setSensor(false);
}

void Player::respawncar() {
  glm::vec3 p = CurrentSpawnPosition->position();
  glm::quat r = CurrentSpawnPosition->rotation();
  // The incident that scheduled this call froze the bus, so it is moved while kinematic and
  // released further down. The vehicle controller is given the same pose.
  object().setPositionAndRotation(p, r);
  if (auto* vc = object().getComponentPtr<vehicle::VehicleController>()) vc->teleport(p, r);
  world().find("startsound")->getComponent<engine::AudioSource>()->play();
  freeze(false);
  setControllable(true);
  // What was held at the crash drives no more: the player presses again to
  // go on (a key held through the crash would steer the bus into it again).
  if (auto* input = world().findComponent<vehicle::OnScreenInput>()) input->releaseHeld();
  GamePlay::GP->buttonD->getComponent<engine::Button>()->runClickHandlers();
  GamePlay::GP->LifeImages();
  // Cleared last, so that the next incident counts again and can take a life.
  onetime = false;
  kichoo = false;
}

void Player::DriveFarword() {
  // Reverse, shown by the gear control, which owns the gear display.
  if (auto* gear = dynamic_cast<DashboardGearKiv*>(vehicle::DashboardGear::registered.get())) {
    gear->ChangeGearKiv_R();
    return;
  }
  // Fallback when the registered gear control is absent or of another type. It goes through the
  // controllers collected in `start`, passing over those that are gone, AI-driven or not
  // controllable.
  for (auto& ref : carControllers) {
    vehicle::VehicleController* c = ref.get();
    if (c == nullptr || c->aiDriven || !c->controllable) continue;
    c->semiAutomatic = true;
    c->changeGear(-1);
    engine::log::debug("back");
  }
}

// Runs three seconds after the finish zone. The score and the ad are optional: a scene without
// them still shows the panel and advances the level.
void Player::GameCompletePanel() {
  setControllable(false);
  GamePlay::GP->GameComplete->setActive(true);
  if (LevelScore* score = LevelScore::live()) score->ShowResult();
  GamePlay::GP->LevelsIncrement();
  GamePlay::GP->ShowRateuspanel();
  if (AdsManagerKiv* ads = AdsManagerKiv::live("interstitial")) ads->ShowInterstitial();
}

void Player::TimeUp() {
  if (GameOver || GameComplete || ppichoo) return;
  // A finished park beats the clock, even if the finish zone has not set GameComplete yet.
  if (parking::instance && parking::instance->completed()) return;
  GameOver = true;
  stopParking();
  engine::log::info("time up");
  // The reason is written a second before the panel is due; a scene without this text just goes
  // without it.
  if (engine::Ref<engine::Object> why = world().findPath("Canvas/GameOver/Card/Why"))
    if (auto* text = why->getComponentPtr<engine::Text>())
      text->setText("Out of time! Park before the clock runs out.");
  freeze(true);
  setControllable(false);
  invoke("GameOverPanel", 1.f);
  setSensor(false);
}

void Player::GameOverPanel() {
  AdsManagerKiv::LogProgressionEvent(AdsManagerKiv::ProgressionStatus::Fail, "Tolvan", "Level");
  engine::log::debug("gameover");
  setControllable(false);
  GamePlay::GP->GameOver->setActive(true);
  // Stored one above the level's index, so index 4 is saved as 5.
  Prefs::setInt(keys::LastLevel, keys::levelIndex(Prefs::getInt(keys::CurrentLevel)) + 1);
  if (AdsManagerKiv* ads = AdsManagerKiv::live("interstitial")) ads->ShowInterstitial();
}

namespace {
// The names of `respawncar`, `GameCompletePanel` and `GameOverPanel` must match the strings passed
// to `invoke` above; rename both together.
void describe(engine::TypeBuilder<Player>& t) {
  t.field("CollisionMaterial", &Player::CollisionMaterial)
      .field("explosionPrefab", &Player::explosionPrefab)
      .field("CurrentSpawnPosition", &Player::CurrentSpawnPosition)
      .field("MaxLifes", &Player::MaxLifes)
      .method("respawncar", &Player::respawncar)
      .method("DriveFarword", &Player::DriveFarword)
      .method("GameCompletePanel", &Player::GameCompletePanel)
      .method("GameOverPanel", &Player::GameOverPanel)
      .method("TimeUp", &Player::TimeUp);
}
}  // namespace
void registerPlayer(engine::TypeRegistry& registry) {
  engine::registerComponent<Player>(registry, "Player", describe);
}
