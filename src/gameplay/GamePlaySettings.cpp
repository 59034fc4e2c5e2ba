// GamePlay: the driving settings changed in play (steering scheme, shadows,
// sensitivity, volume) and the gears, camera views, mirrors and field of view.

#include "driving/DrivingSettings.h"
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

void GamePlay::ChangeController(int index) { DrivingSettings::changeController(*this, index); }

// In play the shadow choice also picks the camera's rendering path, and the
// light is always there (no shadowcheck as on the settings screen).
void GamePlay::shadowsOFF_Btn() {
  _MainCamera->getComponent<engine::Camera>()->setRenderingPath(engine::RenderingPath::VertexLit);
  DrivingSettings::setShadowStrength(*directionlight, false);
  DrivingSettings::showShadows(*this, false);
}

void GamePlay::shadowsON_Btn() {
  _MainCamera->getComponent<engine::Camera>()->setRenderingPath(engine::RenderingPath::Default);
  DrivingSettings::setShadowStrength(*directionlight, true);
  DrivingSettings::showShadows(*this, true);
}

// Puts the camera back on the default rendering path but, unlike shadowsON_Btn, leaves the light's
// shadow strength and the shadow buttons as they are.
void GamePlay::PlayWithCamera() {
  _MainCamera->getComponent<engine::Camera>()->setRenderingPath(engine::RenderingPath::Default);
}

// A change made in play lasts for this scene only: nothing is stored.
void GamePlay::SteeringMoveSpeed() {
  vehicle::VehicleController::registered->highSpeedSteerSpeed = SteeringMoveValue->value();
}

void GamePlay::AudioSliderValue() { DrivingSettings::storeVolume(*this); }

void GamePlay::ChangeGear() { vehicle::DashboardGear::registered->applyLever(); }

namespace {
// Swaps the two looks of the bus: child 0 shows for the outside views and child 1 for the
// dashboard view, so just one of them is active after a call. The lookup goes by the clone's name
// and the children by position, so renaming the bus or reordering its children breaks the swap.
void showBusModel(engine::World& world, bool outside) {
  engine::Ref<engine::Object> bus = world.find("PlayerCar(Clone)");
  bus->child(0)->setActive(outside);
  bus->child(1)->setActive(!outside);
}
}  // namespace

// Steps through three views, with camindex holding the current one: 0 orbit camera, 1 follow
// camera from outside, 2 follow camera moved on to its next view with the dashboard and the inside
// model. A third press undoes what the second one showed and hands control back to the orbit
// camera. Each step disables one camera component when it enables the other, so the two don't both
// drive the rig.
void GamePlay::CameraToggle() {
  if (camindex == 0) {
    engine::Ref<engine::Object> rig = world().find("CarCam");
    rig->getComponent<vehicle::OrbitCamera>()->setEnabled(false);
    rig->getComponent<vehicle::FollowCamera>()->setEnabled(true);
    camindex = 1;
    engine::log::debug("1");
    mirrors = false;
    dashboardCam = false;
    showBusModel(world(), true);
  } else if (camindex == 1) {
    mirrors = true;
    dashboardCam = true;
    CamToggle->child(0)->setActive(true);
    world().find("CarCam")->getComponent<vehicle::FollowCamera>()->nextView();
    dashboard->setActive(true);
    // MirrorsSettings does nothing unless one of the two flags is set, so they have to be raised
    // above before this call.
    if (Prefs::getInt(keys::Rev) == 1) MirrorsSettings();
    camindex = 2;
    engine::log::debug("2");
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

// Clears only the mirrors flag. In the dashboard view dashboardCam stays set, so a later
// MirrorsSettings call can still bring the mirrors back.
void GamePlay::MirrorsSettingsOFF() {
  world().find("Mirrors")->child(0)->setActive(false);
  mirrors = false;
}

void GamePlay::_mainCamera_FOV() {
  _MainCamera->getComponent<engine::Camera>()->setFieldOfView(cmeraSlider->value());
}

// Enables the orbit camera on the topmost parent of the main camera. camindex is not touched, so
// the next CameraToggle still continues from the view it last set.
void GamePlay::orbitCamOn() { _MainCamera->root().getComponent<vehicle::OrbitCamera>()->setEnabled(true); }
