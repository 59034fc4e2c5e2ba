#include "platform/vehicle/VehicleChassis.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/engine/Object.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleRaycaster.h"

namespace vehicle {

namespace {

constexpr float kGravity = 9.81f;
// What the wheels stand on: everything solid except capsule movers.
constexpr int kWheelRayMask = engine::PhysicsSystem::kGroupDynamic | engine::PhysicsSystem::kGroupStatic |
                              engine::PhysicsSystem::kGroupKinematic;

btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

VehicleChassis::VehicleChassis() = default;

VehicleChassis::~VehicleChassis() { teardown(); }

void VehicleChassis::build(engine::Object& root, engine::Rigidbody& rb, engine::PhysicsSystem& physics,
                           const std::vector<VehicleWheel>& wheels, const Suspension& s) {
  teardown();
  m_rigidbody = &rb;
  m_body = rb.body();
  m_dynamics = &physics.dynamicsWorld();
  m_mass = rb.mass();
  m_centerOfMass = rb.centerOfMass();
  m_restLength = s.restLength;

  const glm::vec3 rootPosition = root.position();
  const glm::quat toRoot = glm::inverse(root.rotation());
  m_rest.assign(wheels.size(), WheelRest{});
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    const engine::Object& w = *wheels[i].object;
    m_rest[i].centre = toRoot * (w.position() - rootPosition) - m_centerOfMass;
    m_rest[i].rotation = toRoot * w.rotation();
    m_rest[i].radius = wheels[i].radius;
  }

  // Bullet's suspension forces are per unit of chassis mass; these rates
  // give the asked frequency and damping ratio for the whole body on all its
  // wheels, whatever it weighs.
  const float n = static_cast<float>(wheels.size());
  const float omega = glm::two_pi<float>() * s.frequency;
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = omega * omega / n;
  tuning.m_suspensionCompression = 2.f * s.damping * omega / n;
  tuning.m_suspensionDamping = tuning.m_suspensionCompression;
  tuning.m_maxSuspensionTravelCm = s.travel * 100.f;
  tuning.m_frictionSlip = s.tyreGrip;
  tuning.m_maxSuspensionForce = m_mass * kGravity * 4.f;
  const std::vector<float> sag = restingSag(kGravity / (omega * omega) * n, 0.9f * s.travel);

  m_raycaster = std::make_unique<VehicleRaycaster>(*m_dynamics, *m_body, kWheelRayMask);
  m_vehicle = std::make_unique<btRaycastVehicle>(tuning, m_body, m_raycaster.get());
  m_vehicle->setCoordinateSystem(0, 1, 2);
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    glm::vec3 mount = m_rest[i].centre + glm::vec3(0.f, s.restLength - sag[i], 0.f);
    // With this axle Bullet's forward is +Z and positive steering turns right.
    btWheelInfo& info = m_vehicle->addWheel(toBt(mount), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                            s.restLength, wheels[i].radius, tuning, wheels[i].steer);
    info.m_rollInfluence = s.rollInfluence;
  }
  m_vehicle->resetSuspension();
}

// How far each spring is compressed when the vehicle stands still: the body
// settles as a rigid plane on equal springs, each wheel taking its share of
// the weight by where it stands from the centre of mass.
std::vector<float> VehicleChassis::restingSag(float totalCompression, float most) const {
  const std::size_t n = m_rest.size();
  std::vector<float> sag(n, std::min(totalCompression / static_cast<float>(n), most));
  // Compressions d = a + b x + c z whose forces balance the weight and give
  // no moment about the centre of mass.
  glm::mat3 a(0.f);
  for (const WheelRest& w : m_rest) {
    glm::vec3 p(1.f, w.centre.x, w.centre.z);
    a += glm::outerProduct(p, p);
  }
  if (std::abs(glm::determinant(a)) < 1e-6f) return sag;  // wheels in a line: share evenly
  glm::vec3 plane = glm::inverse(a) * glm::vec3(totalCompression, 0.f, 0.f);
  for (std::size_t i = 0; i < n; ++i)
    sag[i] = std::clamp(plane.x + plane.y * m_rest[i].centre.x + plane.z * m_rest[i].centre.z, 0.f, most);
  return sag;
}

void VehicleChassis::teardown() {
  if (m_vehicle && m_actionAdded && m_dynamics != nullptr) m_dynamics->removeAction(m_vehicle.get());
  m_actionAdded = false;
  engine::Rigidbody* rb = m_rigidbody.get();
  if (rb != nullptr && m_body != nullptr && rb->body() == m_body && !m_body->isStaticOrKinematicObject() &&
      m_body->getActivationState() == DISABLE_DEACTIVATION)
    m_body->forceActivationState(ACTIVE_TAG);
  m_vehicle.reset();
  m_raycaster.reset();
  m_rigidbody = nullptr;
  m_body = nullptr;
  m_dynamics = nullptr;
}

bool VehicleChassis::sync(engine::PhysicsSystem* physics, float dt) {
  engine::Rigidbody* rb = m_rigidbody.get();
  if (!m_vehicle) return false;
  if (rb == nullptr || rb->body() != m_body) {
    teardown();
    return false;
  }
  // A body just unfrozen (or just created) becomes a dynamic body in the
  // physics world at the physics step's own sync; do it now, so this step
  // already rests on the wheels instead of falling one step without them.
  if (physics != nullptr && !rb->isKinematic() &&
      (!rb->inPhysicsWorld() || m_body->isStaticOrKinematicObject()))
    physics->sync();
  const bool run = rb->inPhysicsWorld() && !rb->isKinematic() && !m_body->isStaticOrKinematicObject() &&
                   m_body->getInvMass() > 0.f;
  if (run && !m_actionAdded) {
    m_mass = rb->mass();
    for (int i = 0; i < m_vehicle->getNumWheels(); ++i)
      m_vehicle->getWheelInfo(i).m_maxSuspensionForce = m_mass * kGravity * 4.f;
    m_vehicle->resetSuspension();
    m_dynamics->addAction(m_vehicle.get());
    m_actionAdded = true;
    if (m_body->getLinearVelocity().length2() < 1e-4f) restOnSprings(dt);
  } else if (!run && m_actionAdded) {
    m_dynamics->removeAction(m_vehicle.get());
    m_actionAdded = false;
  }
  // The vehicle's impulses do not wake a sleeping body; a vehicle never sleeps.
  if (run && m_body->getActivationState() != DISABLE_DEACTIVATION)
    m_body->setActivationState(DISABLE_DEACTIVATION);
  return run;
}

// Bullet moves the body before the wheels push: a body put down at rest
// would drop one step of gravity and bounce. At rest on its springs a
// vehicle carries, between steps, the velocity that gravity is about to take
// away; start it so.
void VehicleChassis::restOnSprings(float dt) {
  m_body->setLinearVelocity(-m_body->getGravity() * dt);
  m_body->setAngularVelocity(btVector3(0, 0, 0));
}

void VehicleChassis::settle(float dt) {
  if (!m_vehicle) return;
  for (int i = 0; i < m_vehicle->getNumWheels(); ++i) {
    m_vehicle->setSteeringValue(0.f, i);
    m_vehicle->applyEngineForce(0.f, i);
    m_vehicle->getWheelInfo(i).m_deltaRotation = 0.f;
  }
  m_vehicle->resetSuspension();
  if (m_actionAdded) restOnSprings(dt);
}

void VehicleChassis::setWheel(std::size_t wheel, float steer, float engineForce, float brakeTorque,
                              float dt) {
  if (!m_vehicle || wheel >= m_rest.size()) return;
  const int i = static_cast<int>(wheel);
  m_vehicle->setSteeringValue(steer, i);
  m_vehicle->applyEngineForce(engineForce, i);
  // Bullet's brake is the largest rolling impulse per step at the contact.
  m_vehicle->setBrake(std::max(0.f, brakeTorque) / m_rest[wheel].radius * dt, i);
}

bool VehicleChassis::grounded(std::size_t wheel) const {
  if (!m_vehicle || wheel >= m_rest.size()) return false;
  return m_vehicle->getWheelInfo(static_cast<int>(wheel)).m_raycastInfo.m_isInContact;
}

bool VehicleChassis::anyGrounded() const {
  for (std::size_t i = 0; i < m_rest.size(); ++i)
    if (grounded(i)) return true;
  return false;
}

// Bullet runs the vehicle after it has moved the body, so a braked vehicle
// on a slope would slide by one step of gravity every step. Held still, the
// brakes take the slope's pull before the step, up to what they can hold.
void VehicleChassis::holdAgainstSlope(float most, float dt) {
  if (!m_actionAdded) return;
  btVector3 normal(0, 0, 0);
  for (int i = 0; i < m_vehicle->getNumWheels(); ++i) {
    const btWheelInfo& info = m_vehicle->getWheelInfo(i);
    if (info.m_raycastInfo.m_isInContact) normal += info.m_raycastInfo.m_contactNormalWS;
  }
  if (normal.length2() < 1e-6f) return;
  normal.normalize();
  const btVector3 gravity = m_body->getGravity();
  const btVector3 pull = (gravity - normal * normal.dot(gravity)) / m_body->getInvMass();
  const float size = pull.length();
  if (size < 1e-3f) return;
  m_body->applyCentralImpulse(-pull * (std::min(size, most) / size) * dt);
}

void VehicleChassis::resist(float rollingResistance, float airDrag, float dt) {
  if (!m_actionAdded) return;
  btVector3 v = m_body->getLinearVelocity();
  v.setY(0.f);
  const float s = v.length();
  if (s < 0.05f) return;
  const float mass = 1.f / m_body->getInvMass();
  const float force = airDrag * s * s + (anyGrounded() ? rollingResistance * mass * kGravity : 0.f);
  // Never more than would stop the vehicle: resistance does not push back.
  const float impulse = std::min(force * dt, 0.5f * mass * s);
  m_body->applyCentralImpulse(-v / s * impulse);
}

void VehicleChassis::placeWheels(const engine::Object& root, const std::vector<VehicleWheel>& wheels) {
  if (!m_vehicle) return;
  const glm::vec3 rootPosition = root.position();
  const glm::quat rootRotation = root.rotation();
  for (std::size_t i = 0; i < wheels.size() && i < m_rest.size(); ++i) {
    engine::Object* w = wheels[i].object.get();
    if (w == nullptr) continue;
    btWheelInfo& info = m_vehicle->getWheelInfo(static_cast<int>(i));
    info.m_rotation = std::fmod(finiteOr(info.m_rotation, 0.f), glm::two_pi<float>());
    const float length = finiteOr(info.m_raycastInfo.m_suspensionLength, m_restLength);
    const glm::vec3 centre = toGlm(info.m_chassisConnectionPointCS) - glm::vec3(0.f, length, 0.f);
    const glm::quat turn = glm::angleAxis(finiteOr(info.m_steering, 0.f), glm::vec3(0.f, 1.f, 0.f)) *
                           glm::angleAxis(info.m_rotation, glm::vec3(1.f, 0.f, 0.f));
    w->setPositionAndRotation(rootPosition + rootRotation * (m_centerOfMass + centre),
                              rootRotation * turn * m_rest[i].rotation);
  }
}

}  // namespace vehicle
