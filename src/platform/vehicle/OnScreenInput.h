#pragma once
// The on-screen driving controls: gas, brake, left, right and a steering
// wheel, plus the keyboard and game controller, feeding every controllable,
// non-AI vehicle controller once per frame.
//
// In its creation step it binds the five controls by name, from the layout
// stored under "UIPattern" (see controlNames); lookup by name finds active
// objects only, so both control sets must be active when the scene is built.
// Any other layout binds nothing, and the scheme rules then touch nothing.
// A control not found then (an object activated later in the same load) is
// looked for once more in the start step.
//
// Every frame it applies the steering scheme of SteeringSettings::shared():
//   wheel flag on  -> tilt off; the wheel shown (the brake put back at its
//                     initial place if the wheel was hidden); left/right hidden
//   tilt flag on   -> wheel off; the brake moved to the left button's place;
//                     wheel, left and right hidden
//   both off       -> wheel hidden; left shown (the brake put back) and right shown
// and sends gas, brake and steer = right - left + wheel + tilt, each clamped.
// Keyboard (W/Up gas, S/Down/Space brake, A/Left, D/Right) and the game
// controller axes "gas", "brake", "steer" add to the touch values.

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/vehicle/VehicleInput.h"

namespace engine {
class Object;
}

namespace vehicle {

class OnScreenInput : public engine::Component {
 public:
  struct ControlNames {
    const char* gas;
    const char* brake;
    const char* left;
    const char* right;
    const char* steeringWheel;
  };
  // The object names of a stored layout; null for a layout that binds nothing.
  static const ControlNames* controlNames(int layout);
  // The steering sent for the four control values, clamped to -1..1.
  static float steering(float left, float right, float wheel, float tilt);

  // Bound in the creation step; null when the layout binds nothing.
  engine::Ref<engine::Object> gas;
  engine::Ref<engine::Object> brake;
  engine::Ref<engine::Object> left;
  engine::Ref<engine::Object> right;
  engine::Ref<engine::Object> steeringWheel;
  // Scene data: whether the keyboard and game controller feed in too.
  bool keyboard = true;

  // This frame's input from every source.
  VehicleInput gather() const;
  // The stored layout read in the creation step.
  int layout() const { return m_layout; }

  void awake() override;
  void start() override;
  void update() override;

 private:
  struct Placement {
    bool rect = false;  // a UI layout, else the object's local position
    glm::vec2 anchorMin{0.f}, anchorMax{0.f}, pivot{0.f}, anchoredPosition{0.f};
    glm::vec3 localPosition{0.f};
  };
  static Placement placementOf(const engine::Object& o);
  static void place(engine::Object& o, const Placement& p);
  static float readControl(const engine::Ref<engine::Object>& control);
  void bind(bool onlyMissing);
  void applyScheme();

  int m_layout = -1;  // read in the creation step
  Placement m_brakeHome;
  bool m_haveBrakeHome = false;
};

}  // namespace vehicle
