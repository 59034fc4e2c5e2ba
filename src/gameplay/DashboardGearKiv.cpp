#include "gameplay/DashboardGearKiv.h"

#include "gameplay/GamePlay.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "platform/vehicle/VehicleController.h"
#include "state/Keys.h"

namespace {

bool drivenByPlayer(const vehicle::VehicleController* c) { return c != nullptr && !c->aiDriven && c->controllable; }

void showGear(engine::World& world, bool reverse) {
  GamePlay& gp = *GamePlay::GP;
  world.find("Gear_D")->getComponent<engine::Image>()->setSprite(reverse ? gp.Gear_buttonD_off : gp.Gear_buttonD_on);
  world.find("Gear_R")->getComponent<engine::Image>()->setSprite(reverse ? gp.Gear_buttonR_on : gp.Gear_buttonR_off);
}

}  // namespace

void DashboardGearKiv::ChangeGearKiv_R() {
  for (auto& ref : controllers) {
    vehicle::VehicleController* c = ref.get();
    if (!drivenByPlayer(c)) continue;
    c->semiAutomatic = true;
    c->changeGear(-1);
    lastDirection = 1;
    engine::log::info("back");
    showGear(world(), true);
    GamePlay::GP->MirrorsSettings();
    engine::Prefs::setInt(keys::Rev, 1);
    GamePlay::GP->D->setActive(false);
    GamePlay::GP->R->setActive(true);
  }
}

void DashboardGearKiv::ChangeGearKiv_D() {
  for (auto& ref : controllers) {
    vehicle::VehicleController* c = ref.get();
    if (!drivenByPlayer(c)) continue;
    c->semiAutomatic = true;
    c->changeGear(0);
    lastDirection = 0;
    engine::log::info("farward");
    showGear(world(), false);
    GamePlay::GP->MirrorsSettingsOFF();
    engine::Prefs::setInt(keys::Rev, 0);
    GamePlay::GP->D->setActive(true);
    GamePlay::GP->R->setActive(false);
  }
}

void DashboardGearKiv::ChangeGearKiv() {
  // The test is made per controller, so two qualifying controllers are sent
  // opposite ways; the bus is the only one in practice.
  for (auto& ref : controllers) {
    vehicle::VehicleController* c = ref.get();
    if (!drivenByPlayer(c)) continue;
    c->semiAutomatic = true;
    if (lastDirection == 1) {
      c->changeGear(0);
      lastDirection = 0;
      engine::log::info("farward");
      showGear(world(), false);
    } else if (lastDirection == 0) {
      c->changeGear(-1);
      lastDirection = 1;
      engine::log::info("back");
      showGear(world(), true);
    }
  }
}

void DashboardGearKiv::update() {
  if (world().input().keyDown("x")) ChangeGearKiv();
}

void DashboardGearKiv::installReverseLight() {
  // On every frame a controller can be driven, the live scene's reverse light
  // shows while it is in reverse.
  vehicle::VehicleController::gearStepHook = [](vehicle::VehicleController& c) {
    GamePlay* gp = GamePlay::GP.get();
    if (gp == nullptr || &gp->world() != &c.world()) return;
    if (engine::Object* light = gp->KivReverseLight.get()) light->setActive(c.direction() == -1);
  };
}

namespace {

void describe(engine::TypeBuilder<DashboardGearKiv>& t) {
  t.field("leverPosition", &DashboardGearKiv::leverPosition)
      .field("lastDirection", &DashboardGearKiv::lastDirection)
      .method("applyLever", &DashboardGearKiv::applyLever)
      .method("ChangeGearKiv_R", &DashboardGearKiv::ChangeGearKiv_R)
      .method("ChangeGearKiv_D", &DashboardGearKiv::ChangeGearKiv_D)
      .method("ChangeGearKiv", &DashboardGearKiv::ChangeGearKiv);
}

}  // namespace
ENGINE_COMPONENT(DashboardGearKiv, "DashboardGearKiv", describe)
