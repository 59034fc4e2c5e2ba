/*
 * Keeps the bus's gear and its display together from two directions. select() commands the vehicle
 * and shows the choice straight away, while lateUpdate() reads the direction back from the bus and
 * corrects the display when they differ. Both go through show(), which changes the sprites,
 * banner, stored flag and marks as one step. show() dereferences GamePlay::GP, so that handle must
 * be set first.
 */
#include "gameplay/DashboardGearKiv.h"

#include "gameplay/GamePlay.h"
#include "gameplay/GameplayTypes.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "platform/vehicle/VehicleController.h"
#include "state/Keys.h"

namespace {

bool drivenByPlayer(const vehicle::VehicleController* c) {
  return c != nullptr && !c->aiDriven && c->controllable;
}

void showGear(engine::World& world, bool reverse) {
  GamePlay& gp = *GamePlay::GP;
  world.find("Gear_D")->getComponent<engine::Image>()->setSprite(reverse ? gp.Gear_buttonD_off
                                                                         : gp.Gear_buttonD_on);
  world.find("Gear_R")->getComponent<engine::Image>()->setSprite(reverse ? gp.Gear_buttonR_on
                                                                         : gp.Gear_buttonR_off);
}

}  // namespace

void DashboardGearKiv::select(bool reverse) {
  for (auto& ref : controllers) {
    vehicle::VehicleController* c = ref.get();
    if (!drivenByPlayer(c)) continue;
    c->semiAutomatic = true;
    // Two encodings meet here: the gearbox takes -1 for reverse and 0 for drive, while
    // lastDirection holds 1 for reverse and 0 for drive.
    c->changeGear(reverse ? -1 : 0);
    lastDirection = reverse ? 1 : 0;
    engine::log::debug(reverse ? "back" : "farward");
    show(reverse);
  }
}

void DashboardGearKiv::show(bool reverse) {
  m_showsReverse = reverse;
  showGear(world(), reverse);
  GamePlay& gp = *GamePlay::GP;
  if (reverse) {
    gp.MirrorsSettings();
  } else {
    gp.MirrorsSettingsOFF();
  }
  engine::Prefs::setInt(keys::Rev, reverse ? 1 : 0);
  gp.D->setActive(!reverse);
  gp.R->setActive(reverse);
}

void DashboardGearKiv::ChangeGearKiv_R() { select(true); }

void DashboardGearKiv::ChangeGearKiv_D() { select(false); }

// Toggles from lastDirection; a value other than 0 or 1 leaves the gear alone.
void DashboardGearKiv::ChangeGearKiv() {
  if (lastDirection == 1) {
    select(false);
  } else if (lastDirection == 0) {
    select(true);
  }
}

DashboardGearKiv::DashboardGearKiv() { readsInput(); }

void DashboardGearKiv::inputUpdate() {
  if (world().actions().take(engine::Action::Gear)) ChangeGearKiv();
}

void DashboardGearKiv::lateUpdate() {
  GamePlay* gp = GamePlay::GP.get();
  // GP is static, so it may be empty or belong to another world; this step acts only on the screen
  // of its own world.
  if (gp == nullptr || &gp->world() != &world()) return;
  engine::Object* bus = gp->Player.get();
  auto* c = bus != nullptr ? bus->getComponentPtr<vehicle::VehicleController>() : nullptr;
  if (c == nullptr) return;
  bool reverse = c->direction() == -1;
  if (engine::Object* light = gp->KivReverseLight.get()) light->setActive(reverse);
  // Mid-shift the gearbox still reports the old gear; the chosen one shows.
  if (!c->shifting() && reverse != m_showsReverse) {
    // Brought into line with the bus as well, so that the next toggle starts from the real gear
    // and not from the last button pressed.
    lastDirection = reverse ? 1 : 0;
    show(reverse);
  }
}

namespace {

// leverPosition, lastDirection and applyLever are inherited from the base control and registered
// here under the derived type.
void describe(engine::TypeBuilder<DashboardGearKiv>& t) {
  t.field("leverPosition", &DashboardGearKiv::leverPosition)
      .field("lastDirection", &DashboardGearKiv::lastDirection)
      .method("applyLever", &DashboardGearKiv::applyLever)
      .method("ChangeGearKiv_R", &DashboardGearKiv::ChangeGearKiv_R)
      .method("ChangeGearKiv_D", &DashboardGearKiv::ChangeGearKiv_D)
      .method("ChangeGearKiv", &DashboardGearKiv::ChangeGearKiv);
}

}  // namespace
void registerDashboardGearKiv(engine::TypeRegistry& registry) {
  engine::registerComponent<DashboardGearKiv>(registry, "DashboardGearKiv", describe);
}
