#pragma once
// The orbit camera of the rig "CarCam": drag with the mouse or a finger to
// swing the camera around the target; it keeps its distance and looks at a
// point above the target's origin. It moves the rig's camera object (by
// default the rig's first child) in the late step. A press that lands on a
// UI widget (a pedal, a button) does not orbit.
//
// yaw and pitch are degrees: yaw about world up (0 looks along +Z), pitch
// above the horizon. Enabling the component takes them from where the camera
// is, so switching from the chase view does not jump.

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace engine {
class Object;
}

namespace vehicle {

class OrbitCamera : public engine::Component {
 public:
  engine::Ref<engine::Object> target;  // default: the root above the rig
  engine::Ref<engine::Object> camera;  // default: the rig's first child
  float distance = 15.f;
  float lookHeight = 1.8f;
  float sensitivity = 0.25f;  // degrees per screen pixel dragged
  float minPitch = 5.f;
  float maxPitch = 70.f;
  float yaw = 0.f;
  float pitch = 20.f;

  void awake() override;
  void onEnable() override;
  void lateUpdate() override;

 private:
  engine::Object* cameraObject() const;
  void readDrag();

  int m_dragPointer = -1;
  glm::vec2 m_lastPointer{0.f};
};

}  // namespace vehicle
