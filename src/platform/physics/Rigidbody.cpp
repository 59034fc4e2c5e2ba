/*
 * Wraps one Bullet rigid body and keeps it in line with the component's fields and its object's
 * pose. Enabling and disabling hand the body to and from the PhysicsSystem; m_system stays null
 * while there is none, and the setters then change only this object. Changes to mass, centre of
 * mass or the kinematic flag are reported through bodyChanged, while drag and gravity go straight
 * to Bullet in applyMaterial. The interpolated getters blend the two stored step poses for
 * drawing.
 */
#include "platform/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsMath.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsTypes.h"

namespace engine {

namespace {
// Drag slows a body by 1 / (1 + drag * dt) per step; Bullet's damping d by
// (1 - d)^dt. This is the d that matches.
float dampingFor(float drag, float dt) {
  // With drag 1 and dt 0.02, perStep is 1 / 1.02 = 0.980, its 50th power is 0.372, and the damping
  // is about 0.628.
  if (drag <= 0.f) return 0.f;
  const float perStep = 1.f / (1.f + drag * dt);
  return std::clamp(1.f - std::pow(perStep, 1.f / dt), 0.f, 1.f);
}
}  // namespace

Rigidbody::Rigidbody() {
  // m_compound is declared before m_body, so the body is destroyed first and never outlives the
  // shape it points to.
  m_compound = std::make_unique<btCompoundShape>(true, 0);
  // Mass and inertia of 1 only make a valid dynamic body to start with. No motion state is given,
  // so poses are passed through the body's own transform.
  btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, m_compound.get(), btVector3(1.f, 1.f, 1.f));
  m_body = std::make_unique<btRigidBody>(info);
  m_body->setUserIndex3(kOurObjectTag);
}

Rigidbody::~Rigidbody() {
  if (m_system != nullptr) m_system->removeBody(*this);
}

void Rigidbody::onEnable() {
  if (auto* system = world().system<PhysicsSystem>()) system->addBody(*this);
}

void Rigidbody::onDisable() {
  if (m_system != nullptr) m_system->removeBody(*this);
}

void Rigidbody::applyMaterial() {
  // Damping depends on the step length, so without a system a 50 Hz step is assumed.
  const float dt = m_system != nullptr ? m_system->fixedDeltaTime() : 1.f / 50.f;
  m_body->setDamping(dampingFor(m_drag, dt), dampingFor(m_angularDrag, dt));
  if (m_useGravity) {
    m_body->setFlags(m_body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    if (m_system != nullptr) m_body->setGravity(toBt(m_system->settings().gravity));
  } else {
    // Bullet gives the world's gravity to bodies without this flag when they are added, which
    // would overwrite the zero set below.
    m_body->setFlags(m_body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    m_body->setGravity(btVector3(0.f, 0.f, 0.f));
  }
}

void Rigidbody::setMass(float kg) {
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // too.
  if (!(kg > 0.f) || !std::isfinite(kg)) {
    log::error("Rigidbody.setMass on '" + object().path() + "': mass must be a positive number");
    return;
  }
  m_mass = kg;
  if (m_system != nullptr) m_system->bodyChanged(*this);
}

void Rigidbody::setKinematic(bool kinematic) {
  // Setting the same value again must not wipe the velocities of a moving body.
  if (m_isKinematic == kinematic) return;
  m_isKinematic = kinematic;
  // Cleared in both directions, so a body that turns dynamic again starts from rest.
  m_body->setLinearVelocity(btVector3(0.f, 0.f, 0.f));
  m_body->setAngularVelocity(btVector3(0.f, 0.f, 0.f));
  m_body->clearForces();
  if (m_system != nullptr) m_system->bodyChanged(*this);
}

void Rigidbody::setUseGravity(bool use) {
  m_useGravity = use;
  applyMaterial();
  // A sleeping body is not simulated and would hang in place after gravity is switched on.
  wakeUp();
}

void Rigidbody::setAngularDrag(float drag) {
  // Negative, NaN and infinite values are dropped without a message, unlike in setMass.
  if (!(drag >= 0.f) || !std::isfinite(drag)) return;
  m_angularDrag = drag;
  applyMaterial();
}

void Rigidbody::setCenterOfMass(const glm::vec3& offset) {
  if (!isFinite(offset)) return;
  m_centerOfMass = offset;
  if (m_system != nullptr) m_system->bodyChanged(*this);
}

glm::vec3 Rigidbody::velocity() const {
  return m_isKinematic ? glm::vec3(0.f) : toGlm(m_body->getLinearVelocity());
}

void Rigidbody::setVelocity(const glm::vec3& v) {
  if (m_isKinematic || !isFinite(v)) return;
  m_body->setLinearVelocity(toBt(v));
  wakeUp();
}

glm::vec3 Rigidbody::angularVelocity() const {
  return m_isKinematic ? glm::vec3(0.f) : toGlm(m_body->getAngularVelocity());
}

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
  if (m_isKinematic || !isFinite(w)) return;
  m_body->setAngularVelocity(toBt(w));
  wakeUp();
}

void Rigidbody::addForce(const glm::vec3& force, ForceMode mode) {
  if (m_isKinematic || !isFinite(force)) return;
  if (mode == ForceMode::kImpulse) {
    m_body->applyCentralImpulse(toBt(force));
  } else {
    m_body->applyCentralForce(toBt(force));
  }
  wakeUp();
}

void Rigidbody::addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
  if (m_isKinematic || !isFinite(force) || !isFinite(worldPoint)) return;
  // Bullet wants the lever arm from the centre of mass, not a world point: 10 N at a right angle
  // to a 2 m arm gives a torque of 20 N m.
  const btVector3 arm = toBt(worldPoint) - m_body->getCenterOfMassPosition();
  if (mode == ForceMode::kImpulse) {
    m_body->applyImpulse(toBt(force), arm);
  } else {
    m_body->applyForce(toBt(force), arm);
  }
  wakeUp();
}

void Rigidbody::teleport(const glm::vec3& position, const glm::quat& rotation) {
  if (!isFinite(position) || !isFinite(rotation)) return;
  Object& o = object();
  // The object moves first because the body's pose is derived from it below.
  o.setPositionAndRotation(position, rotation);
  if (!m_inWorld) return;
  // A Bullet body's origin is its centre of mass, so the offset is carried into world space.
  m_body->setCenterOfMassTransform(toBt(o.transformPoint(m_centerOfMass), o.rotation()));
  // Read back from the object because the interpolated getters compare exactly. Setting the
  // previous pose too keeps the body from being drawn sliding over from its old place.
  m_syncedPosition = m_previousPosition = o.position();
  m_syncedRotation = m_previousRotation = o.rotation();
  // Refreshes the broadphase box, so queries made before the next step find the body in its new
  // place.
  m_system->dynamicsWorld().updateSingleAabb(m_body.get());
  wakeUp();
}

void Rigidbody::wakeUp() {
  if (m_inWorld && !m_isKinematic) m_body->activate(true);
}

// A body that merely wants deactivation is still simulated and does not count.
bool Rigidbody::isSleeping() const { return m_inWorld && m_body->getActivationState() == ISLAND_SLEEPING; }

glm::vec3 Rigidbody::interpolatedPosition() const {
  const Object& o = object();
  const glm::vec3 now = o.position();
  // A position that differs from the last synced one was set by other code, so it is drawn as it
  // is. Otherwise, with the previous x at 1, the synced x at 2 and fixedAlpha 0.25, the result is
  // 1.25.
  if (!m_inWorld || m_isKinematic || now != m_syncedPosition) return now;
  return glm::mix(m_previousPosition, m_syncedPosition, std::clamp(world().time().fixedAlpha, 0.f, 1.f));
}

glm::quat Rigidbody::interpolatedRotation() const {
  const Object& o = object();
  const glm::quat now = o.rotation();
  // Tested apart from the position, so a body that was only moved still turns smoothly.
  if (!m_inWorld || m_isKinematic || now != m_syncedRotation) return now;
  return glm::slerp(m_previousRotation, m_syncedRotation, std::clamp(world().time().fixedAlpha, 0.f, 1.f));
}

void Rigidbody::describe(TypeBuilder<Rigidbody>& t) {
  // The names bind to the members, not the setters, so filling them calls neither bodyChanged nor
  // applyMaterial; m_dirty starts true for the first build.
  t.field("mass", &Rigidbody::m_mass);
  t.field("isKinematic", &Rigidbody::m_isKinematic);
  t.field("useGravity", &Rigidbody::m_useGravity);
  t.field("drag", &Rigidbody::m_drag);
  t.field("angularDrag", &Rigidbody::m_angularDrag);
  t.field("centerOfMass", &Rigidbody::m_centerOfMass);
}

}  // namespace engine

void engine::registerRigidbody(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::Rigidbody>(registry, "Rigidbody", engine::Rigidbody::describe);
}
