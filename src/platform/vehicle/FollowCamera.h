#pragma once
// The chase camera of the rig "CarCam": it moves the rig's camera object
// (by default the rig's first child, the one carrying the render camera)
// in the late step, after the vehicle has moved this frame.
//
// Views: Normal follows behind and above the target, easing in position and
// heading so the bus swings through the picture; Dashboard sits rigidly at
// the driver's seat (dashboardOffset, in the target's frame) looking ahead.
// nextView() steps Normal -> Dashboard -> Normal. Enabling the component jumps
// the camera to its place instead of easing in from wherever it was.

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace engine {
class Object;
}

namespace vehicle {

class FollowCamera : public engine::Component {
 public:
  enum class View { Normal, Dashboard };

  engine::Ref<engine::Object> target;  // the vehicle; default: the root above the rig
  engine::Ref<engine::Object> camera;  // the object moved; default: the rig's first child
  float distance = 13.f;               // metres behind the target
  float height = 5.f;                  // metres above the target's origin
  float lookHeight = 1.8f;             // the point looked at, above the target's origin
  float damping = 6.f;                 // position easing, per second
  float rotationDamping = 3.f;         // heading easing, per second
  glm::vec3 dashboardOffset{-0.55f, 2.3f, 5.4f};

  View view() const { return m_view; }
  void nextView();
  // Put the camera where the view wants it now, with no easing.
  void snap();

  void awake() override;
  void onEnable() override;
  void lateUpdate() override;

 private:
  engine::Object* cameraObject() const;
  void place(float dt, bool instant);

  View m_view = View::Normal;
  glm::vec3 m_position{0.f};
  float m_yaw = 0.f;  // radians about world up; 0 looks along +Z
  bool m_placed = false;
};

}  // namespace vehicle
