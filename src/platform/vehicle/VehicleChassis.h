#pragma once
// The physics side of a vehicle: a Bullet raycast vehicle on the rigid body
// of the vehicle's root object, its wheels and suspension, and the visible
// wheel objects that follow it. The vehicle controller decides what each
// wheel does (steering angle, engine force, brake); the chassis carries it
// out and keeps Bullet's quirks away from it.
//
// The body frame is the root object's axes with its origin at the
// Rigidbody's centre of mass; the vehicle's axes are the engine's (right X,
// up Y, forward Z).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/vehicle/VehicleWheel.h"

class btRaycastVehicle;
class btRigidBody;
class btDynamicsWorld;

namespace engine {
class Object;
class PhysicsSystem;
class Rigidbody;
}  // namespace engine

namespace vehicle {

class VehicleRaycaster;

class VehicleChassis {
 public:
  struct Suspension {
    float restLength = 0.35f;  // metres
    float travel = 0.2f;       // metres each way from rest
    float frequency = 1.4f;    // Hz, the body bouncing on all its springs
    float damping = 0.5f;      // fraction of critical
    float tyreGrip = 1.f;
    float rollInfluence = 0.25f;
  };

  VehicleChassis();
  ~VehicleChassis();
  VehicleChassis(const VehicleChassis&) = delete;
  VehicleChassis& operator=(const VehicleChassis&) = delete;

  // Builds the vehicle on the body, with each wheel mounted so that it rests,
  // loaded, where the scene put its object. The wheels' objects must exist.
  void build(engine::Object& root, engine::Rigidbody& body, engine::PhysicsSystem& physics,
             const std::vector<VehicleWheel>& wheels, const Suspension& suspension);
  // Takes the vehicle out of the physics world and forgets the body.
  void teardown();
  bool built() const { return m_vehicle != nullptr; }
  // Call before each physics step: the vehicle is in the physics world
  // exactly while its body is a dynamic body there. True when it runs this
  // step. False (and torn down) when the body has gone.
  bool sync(engine::PhysicsSystem* physics, float dt);

  // What one wheel does in the coming step of dt seconds: steering angle
  // (radians, + right), engine force (N, + forward) and brake (N m). Bullet
  // ignores a wheel's brake while its engine force is not zero.
  void setWheel(std::size_t wheel, float steer, float engineForce, float brakeTorque, float dt);
  std::size_t wheelCount() const { return m_rest.size(); }
  bool grounded(std::size_t wheel) const;
  bool anyGrounded() const;
  // The wheel's centre at rest, body frame.
  const glm::vec3& restCentre(std::size_t wheel) const { return m_rest[wheel].centre; }

  // Pre-step forces that Bullet's order of work leaves out: holding a braked
  // vehicle on a slope (up to `most` newtons), and rolling resistance and air
  // drag against the motion.
  void holdAgainstSlope(float most, float dt);
  void resist(float rollingResistance, float airDrag, float dt);
  // Put down at rest: no bounce, suspension at rest, wheels centred.
  void settle(float dt);

  // Moves the visible wheels to the physics wheels (spin, steering, suspension).
  void placeWheels(const engine::Object& root, const std::vector<VehicleWheel>& wheels);

  btRaycastVehicle* raycastVehicle() const { return m_vehicle.get(); }

 private:
  struct WheelRest {
    glm::vec3 centre{0.f};                   // body frame
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};  // the wheel object's rest rotation, body frame
    float radius = 0.5f;
  };
  std::vector<float> restingSag(float totalCompression, float most) const;
  void restOnSprings(float dt);

  std::unique_ptr<VehicleRaycaster> m_raycaster;
  std::unique_ptr<btRaycastVehicle> m_vehicle;
  engine::Ref<engine::Rigidbody> m_rigidbody;
  btRigidBody* m_body = nullptr;
  btDynamicsWorld* m_dynamics = nullptr;
  bool m_actionAdded = false;
  float m_mass = 1.f;
  glm::vec3 m_centerOfMass{0.f};
  float m_restLength = 0.35f;
  std::vector<WheelRest> m_rest;
};

}  // namespace vehicle
