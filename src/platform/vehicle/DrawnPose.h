#pragma once
// Where an object is drawn this frame: for a dynamic rigid body, its pose
// between the last two physics steps (the renderer draws it there); for
// anything else, its transform. Camera rigs follow this, so a bus stepped
// at 50 Hz and drawn at 60 does not shake against the camera.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {
class Object;
}

namespace vehicle {

struct DrawnPose {
  glm::vec3 position{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};

  static DrawnPose of(const engine::Object& object);
  glm::vec3 forward() const { return rotation * glm::vec3(0.f, 0.f, 1.f); }
  // A point given in the object's frame (unscaled).
  glm::vec3 point(const glm::vec3& local) const { return position + rotation * local; }
};

}  // namespace vehicle
