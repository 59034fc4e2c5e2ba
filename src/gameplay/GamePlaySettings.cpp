// GamePlay: the driving settings changed in play (steering scheme, shadows,
// sensitivity, volume) and the gears, camera views, mirrors and field of view.

#include "gameplay/GamePlay.h"
#include "platform/audio/AudioListener.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/DashboardGear.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/OrbitCamera.h"
#include "platform/vehicle/SteeringSettings.h"
#include "platform/vehicle/VehicleController.h"
#include "state/Keys.h"

using engine::Prefs;

void GamePlay::ChangeController(int index) {
  auto& steering = vehicle::SteeringSettings::shared();
  switch (index) {
    case 0:
      steering.tilt = false;
      steering.wheel = true;
      UIButtons->setSprite(UI_buttonD_off);
      SteeringButton->setSprite(Steer_buttonR_on);
      Prefs::setInt(keys::MyControls, 0);
      break;
    case 1:
      steering.tilt = false;
      steering.wheel = false;
      UIButtons->setSprite(UI_buttonD_on);
      SteeringButton->setSprite(Steer_buttonR_off);
      Prefs::setInt(keys::MyControls, 1);
      break;
    case 2:
      steering.tilt = false;
      steering.wheel = true;
      break;
    default:
      break;
  }
}

void GamePlay::shadowsOFF_Btn() {
  _MainCamera->getComponent<engine::Camera>()->setRenderingPath(engine::RenderingPath::VertexLit);
  directionlight->getComponent<engine::Light>()->setShadowStrength(0.f);
  ShadowON->setSprite(ON_Shadow_off);
  ShadowOFF->setSprite(OFF_Shadow_on);
  Prefs::setInt(keys::shadow, 1);
}

void GamePlay::shadowsON_Btn() {
  _MainCamera->getComponent<engine::Camera>()->setRenderingPath(engine::RenderingPath::Default);
  directionlight->getComponent<engine::Light>()->setShadowStrength(0.5f);
  ShadowON->setSprite(ON_Shadow_on);
  ShadowOFF->setSprite(OFF_Shadow_off);
  Prefs::setInt(keys::shadow, 0);
}

void GamePlay::PlayWithCamera() {
  _MainCamera->getComponent<engine::Camera>()->setRenderingPath(engine::RenderingPath::Default);
}

void GamePlay::SteeringMoveSpeed() {
  vehicle::VehicleController::registered->highSpeedSteerSpeed = SteeringMoveValue->value();
}

void GamePlay::AudioSliderValue() {
  Prefs::setFloat(keys::AudioListenerValue, AudioSlider->value());
  engine::AudioListener::setVolume(Prefs::getFloat(keys::AudioListenerValue));
}

void GamePlay::ChangeGear() { vehicle::DashboardGear::registered->applyLever(); }

namespace {
void showBusModel(engine::World& world, bool outside) {
  engine::Ref<engine::Object> bus = world.find("PlayerCar(Clone)");
  bus->child(0)->setActive(outside);
  bus->child(1)->setActive(!outside);
}
}  // namespace

void GamePlay::CameraToggle() {
  if (camindex == 0) {
    engine::Ref<engine::Object> rig = world().find("CarCam");
    rig->getComponent<vehicle::OrbitCamera>()->setEnabled(false);
    rig->getComponent<vehicle::FollowCamera>()->setEnabled(true);
    camindex = 1;
    engine::log::info("1");
    mirrors = false;
    dashboardCam = false;
    showBusModel(world(), true);
  } else if (camindex == 1) {
    mirrors = true;
    dashboardCam = true;
    CamToggle->child(0)->setActive(true);
    world().find("CarCam")->getComponent<vehicle::FollowCamera>()->nextView();
    dashboard->setActive(true);
    if (Prefs::getInt(keys::Rev) == 1) MirrorsSettings();
    camindex = 2;
    engine::log::info("2");
    showBusModel(world(), false);
  } else if (camindex == 2) {
    mirrors = false;
    dashboardCam = false;
    CamToggle->child(0)->setActive(false);
    engine::Ref<engine::Object> rig = world().find("CarCam");
    rig->getComponent<vehicle::FollowCamera>()->nextView();
    rig->getComponent<vehicle::FollowCamera>()->setEnabled(false);
    rig->getComponent<vehicle::OrbitCamera>()->setEnabled(true);
    world().find("Mirrors")->child(0)->setActive(false);
    dashboard->setActive(false);
    camindex = 0;
    showBusModel(world(), true);
  }
}

void GamePlay::MirrorsSettings() {
  if (mirrors || dashboardCam) world().find("Mirrors")->child(0)->setActive(true);
}

void GamePlay::MirrorsSettingsOFF() {
  world().find("Mirrors")->child(0)->setActive(false);
  mirrors = false;
}

void GamePlay::_mainCamera_FOV() {
  _MainCamera->getComponent<engine::Camera>()->setFieldOfView(cmeraSlider->value());
}

void GamePlay::orbitCamOn() { _MainCamera->root().getComponent<vehicle::OrbitCamera>()->setEnabled(true); }
