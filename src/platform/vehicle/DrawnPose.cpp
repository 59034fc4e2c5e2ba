/*
 * Picks the pose to follow for an object: the rigid body's interpolated one if it has a body, else
 * its transform.
 */
#include "platform/vehicle/DrawnPose.h"

#include "platform/engine/Object.h"
#include "platform/physics/Rigidbody.h"

namespace vehicle {

DrawnPose DrawnPose::of(const engine::Object& object) {
  if (const auto* body = object.getComponentPtr<engine::Rigidbody>())
    return {body->interpolatedPosition(), body->interpolatedRotation()};
  return {object.position(), object.rotation()};
}

}  // namespace vehicle
