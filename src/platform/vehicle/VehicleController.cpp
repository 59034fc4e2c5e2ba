/*
 * Drives a wheeled vehicle from gas, brake and steering values. Each fixed step makes sure the
 * chassis is built and in the physics world, picks and cleans the input, chooses direction and
 * gear, eases the steering, and passes a steering angle, engine force and brake torque for each
 * wheel to VehicleChassis. Gear changes are routines that take time, and a serial number lets a
 * newer one cancel an older one. The per-frame update only moves the visible wheels to where
 * physics has them. Settings are checked on awake and on enable, and a vehicle that fails the
 * check is switched off.
 */
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleTypes.h"

namespace vehicle {

// Assigned in awake(), so among several vehicles the one that awoke last takes the place.
engine::Ref<VehicleController> VehicleController::registered;

namespace {
// The enabled controllers of one World, in the order they were enabled.
struct EnabledControllers {
  std::vector<VehicleController*> list;
};
std::vector<VehicleController*>& enabledList(const engine::World& world) {
  return world.runState<EnabledControllers>().list;
}
// Does nothing when the controller is not listed, as when onEnable() turned back on a settings
// problem before adding it.
void leaveEnabledList(VehicleController* c) {
  auto& list = enabledList(c->world());
  list.erase(std::remove(list.begin(), list.end(), c), list.end());
}
}  // namespace

// This is the live list, not a copy: enabling or disabling a controller while looping over it
// changes the vector and can invalidate the iterators.
const std::vector<VehicleController*>& VehicleController::enabledControllers(const engine::World& world) {
  return enabledList(world);
}

namespace {

constexpr float kGravity = 9.81f;
constexpr float kKmhPerMs = 3.6f;
// One radian per second is 60 / (2 pi), about 9.55, turns per minute.
constexpr float kRpmPerRadS = 60.f / glm::two_pi<float>();

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

VehicleController::VehicleController() = default;

// Listed only while its enable hook has run (a component never attached is in no list).
VehicleController::~VehicleController() {
  if (isActiveAndEnabled()) leaveEnabledList(this);
}

// ---------------------------------------------------------------- settings

std::string VehicleController::settingsProblem() const {
  // Returns the first problem found, or an empty string when the vehicle can drive. Later code
  // leans on these checks: applyDrive() and build() divide by radii and wheel counts, and the gear
  // code indexes gearRatios.
  if (wheels.empty()) return "no wheels (\"wheels\" lists the wheel objects)";
  bool powered = false;
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    const VehicleWheel& w = wheels[i];
    std::string which = "wheels[" + std::to_string(i) + "]";
    engine::Object* o = w.object.get();
    if (o == nullptr) return which + " has no object";
    if (!o->isDescendantOf(object())) return which + ": '" + o->path() + "' is not a child of the vehicle";
    // Written as a negated comparison so that NaN is refused too.
    if (!(w.radius > 0.f) || !std::isfinite(w.radius)) return which + ": the radius must be above 0";
    powered = powered || w.powered;
  }
  if (!powered) return "no wheel is powered (set \"powered\" on the driven wheels)";
  if (gearRatios.empty()) return "gearRatios is empty (list the forward gears, first gear first)";
  // The strict order also keeps both divisors in engineTorqueAt(), peak - idle and top - peak,
  // above zero.
  if (!(idleRpm < peakTorqueRpm && peakTorqueRpm < maxRpm))
    return "the engine speeds must rise: idleRpm < peakTorqueRpm < maxRpm";
  if (!(shiftDownRpm < shiftUpRpm && shiftUpRpm <= maxRpm))
    return "the shift points must satisfy shiftDownRpm < shiftUpRpm <= maxRpm";
  if (!(highSpeedSteerAngle <= lowSpeedSteerAngle))
    return "highSpeedSteerAngle must not exceed lowSpeedSteerAngle";
  // A spring that bounces at this frequency sinks by g / omega squared under the vehicle's weight,
  // whatever its mass. At 1.4 Hz omega is about 8.8, which gives about 0.127 m. The 0.9 matches
  // the limit that the chassis puts on the resting sag.
  float omega = glm::two_pi<float>() * suspensionFrequency;
  float sag = kGravity / (omega * omega);
  if (sag >= 0.9f * suspensionTravel || sag >= suspensionRestLength)
    return "suspensionFrequency is too soft for the travel: the wheels would rest on the bump stops (raise "
           "suspensionFrequency or suspensionTravel)";
  if (currentGear < -1 || currentGear >= static_cast<int>(gearRatios.size()))
    return "currentGear must be -1 (reverse) or a forward gear 0.." + std::to_string(gearRatios.size() - 1);
  return {};
}

float VehicleController::engineTorqueAt(float rpm) const {
  const float idle = idleRpm, peak = peakTorqueRpm, top = maxRpm;
  constexpr float kLimiterBand = 100.f;
  float f;
  // NaN fails this comparison as well and so gets the idle torque.
  if (!(rpm > idle)) {
    f = 0.7f;
  } else if (rpm <= peak) {
    f = 0.7f + 0.3f * (rpm - idle) / (peak - idle);
  } else if (rpm <= top) {
    f = 1.f - 0.25f * (rpm - peak) / (top - peak);
  } else {
    f = std::max(0.f, 0.75f * (1.f - (rpm - top) / kLimiterBand));
  }
  return f * engineTorque;
}

// Takes km/h of either sign and returns degrees. With 30 degrees at low speed and 10 at high
// speed, half of highSpeedSteerSpeed gives t = 0.5 and f = 0.25, so the limit is 25 degrees, not
// 20.
float VehicleController::steerAngleLimit(float speed) const {
  float s = std::abs(finiteOr(speed, 0.f));
  // Eased in: full lock stays at parking speeds, the narrowing comes with speed.
  float t = highSpeedSteerSpeed > 0.f ? std::clamp(s / highSpeedSteerSpeed, 0.f, 1.f) : 1.f;
  float f = t * t;
  return lowSpeedSteerAngle + (highSpeedSteerAngle - lowSpeedSteerAngle) * f;
}

// Mean radius of the driven wheels, used to convert between road speed, engine speed and force.
// The fallback keeps callers from dividing by zero when no wheel is powered.
float VehicleController::poweredRadius() const {
  float sum = 0.f;
  int n = 0;
  for (const VehicleWheel& w : wheels)
    if (w.powered) {
      sum += w.radius;
      ++n;
    }
  return n > 0 ? sum / static_cast<float>(n) : 0.5f;
}

// Reverse is negative, so the drive force computed from it points backwards without a separate
// case; code that wants an engine speed takes the absolute value. A gear past the end uses the
// last ratio.
float VehicleController::gearRatio(int gear) const {
  if (gear < 0) return -reverseRatio;
  if (gearRatios.empty()) return 1.f;
  return gearRatios[static_cast<std::size_t>(std::min<int>(gear, static_cast<int>(gearRatios.size()) - 1))];
}

// ---------------------------------------------------------------- lifecycle

void VehicleController::awake() {
  registered = this;
  std::string problem = settingsProblem();
  if (!problem.empty()) {
    engine::log::error("VehicleController on '" + object().path() + "': " + problem +
                       "; the vehicle is switched off");
    setEnabled(false);
  }
}

void VehicleController::onEnable() {
  // Checked again because the settings may have changed since awake(). The return comes before the
  // listing, so a refused vehicle never enters the enabled list.
  std::string problem = settingsProblem();
  if (!problem.empty()) {
    engine::log::error("VehicleController on '" + object().path() + "': " + problem +
                       "; the vehicle is switched off");
    setEnabled(false);
    return;
  }
  auto& list = enabledList(world());
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  // Joining the physics world now lets the wheels be placed before the first fixed step. If it
  // fails, they stay where they are and fixedUpdate() tries again.
  if (build() && m_chassis.sync(world().system<engine::PhysicsSystem>(), world().time().fixedDeltaTime))
    m_chassis.placeWheels(object(), wheels);
}

void VehicleController::onDisable() {
  leaveEnabledList(this);
  m_chassis.teardown();
  // A gear change cut short by the disable never completes.
  m_shifting = false;
  // A shiftRoutine() that wakes up after this finds a different serial and leaves currentGear
  // alone.
  ++m_shiftSerial;
}

void VehicleController::onDestroy() { m_chassis.teardown(); }

// True when the vehicle stands on its body; builds it the first time it can.
bool VehicleController::build() {
  // Cheap to call on every step. fixedUpdate() does so, which also rebuilds the vehicle after the
  // chassis tore itself down because its body had gone.
  if (m_chassis.built()) return true;
  auto* physics = world().system<engine::PhysicsSystem>();
  if (physics == nullptr) return false;  // a world without physics: nothing to drive
  auto* rb = object().getComponentPtr<engine::Rigidbody>();
  if (rb == nullptr) {
    // Reported once, since the attempt is repeated on each fixed step.
    if (!m_reportedMissingBody)
      engine::log::error("VehicleController on '" + object().path() +
                         "': needs a Rigidbody on the same object; the vehicle does not drive");
    m_reportedMissingBody = true;
    return false;
  }
  VehicleChassis::Suspension s;
  s.restLength = suspensionRestLength;
  s.travel = suspensionTravel;
  s.frequency = suspensionFrequency;
  s.damping = suspensionDamping;
  s.tyreGrip = tyreGrip;
  s.rollInfluence = rollInfluence;
  m_chassis.build(object(), *rb, *physics, wheels, s);
  // One slot per wheel, indexed without a check in applyDrive(). Until this has run the array is
  // empty and applyWheelBrake() ignores its calls.
  m_extraBrakes.assign(wheels.size(), ExtraBrake{});
  // The turning centre lies on the line of the wheels that do not steer.
  float rear = 0.f, all = 0.f;
  int rearCount = 0;
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    all += m_chassis.restCentre(i).z;
    if (!wheels[i].steer) {
      rear += m_chassis.restCentre(i).z;
      ++rearCount;
    }
  }
  // Mean position along the body's forward axis: fixed wheels at -1.2 and -1.4 give -1.3. When all
  // wheels steer, the mean of all of them stands in.
  m_rearAxleZ =
      rearCount > 0 ? rear / static_cast<float>(rearCount) : all / static_cast<float>(wheels.size());
  return true;
}

// ---------------------------------------------------------------- input

namespace {
// The frame a call made now counts for: this one inside a step, else the next.
long long frameFor(const engine::World& world) {
  // A call made between steps while the count is 10 is stamped 11, so the coming frame finds it.
  return world.time().frameCount + (world.stepping() ? 0 : 1);
}
}  // namespace

void VehicleController::setInput(const VehicleInput& in) {
  // Lasts for one frame only, because input() compares the stamp for equality; a driver has to
  // call this again for each frame. A later call for the same frame replaces the earlier one.
  m_frameInput = in;
  m_frameInputFrame = frameFor(world());
}

void VehicleController::holdInput(const VehicleInput& in, float seconds) {
  m_heldInput = in;
  // Infinite or NaN seconds become 1e9, in practice until releaseInput(). Zero or negative seconds
  // end the hold at once, as input() wants an end time later than now.
  m_heldUntil = world().time().time + static_cast<double>(std::max(0.f, finiteOr(seconds, 1e9f)));
}

void VehicleController::releaseInput() { m_heldUntil = -1.0; }

// Held input wins over input given for the frame, and with neither the pedals and steering are at
// their defaults.
VehicleInput VehicleController::input() const {
  const engine::Time& t = world().time();
  if (m_heldUntil > t.time) return m_heldInput;
  // Given for this frame (the on-screen input gives it before the fixed steps).
  if (m_frameInputFrame == t.frameCount) return m_frameInput;
  return {};
}

// ---------------------------------------------------------------- gears

engine::Routine VehicleController::ChangingGear(int gear) {
  // This function is not itself a coroutine, so the target is settled when it is called, not when
  // the routine runs. With five ratios, gear 7 becomes 4 with a warning.
  int top = std::max(0, static_cast<int>(gearRatios.size()) - 1);
  int target = std::clamp(gear, -1, top);
  if (target != gear)
    engine::log::warning("VehicleController on '" + object().path() + "': no gear " + std::to_string(gear) +
                         "; using " + std::to_string(target));
  // First gear means "drive": in a higher forward gear the box stays where it is.
  if (target == 0 && currentGear > 0) target = currentGear;
  return shiftRoutine(target);
}

engine::Routine VehicleController::shiftRoutine(int target) {
  // Taking a new serial makes any change still waiting stale. This comes before the test below, so
  // asking for the current gear calls off a pending change.
  unsigned serial = ++m_shiftSerial;
  if (target == currentGear) {
    m_shifting = false;
    co_return;
  }
  m_shifting = true;
  if (shiftTime > 0.f) co_await engine::waitSeconds(shiftTime);
  // Only the newest change may write the gear. If a shift to 2 is waiting when one to 3 starts,
  // the first stops here and leaves m_shifting to the second.
  if (serial != m_shiftSerial) co_return;  // a later change took over
  currentGear = target;
  m_shifting = false;
}

void VehicleController::changeGear(int gear) { startRoutine(ChangingGear(gear)); }

// Switches between forward and reverse once the vehicle has stayed within 1 km/h for a quarter of
// a second. It must see the pedals as pressed, before fixedUpdate() swaps them for reverse: the
// brake pedal asks for reverse, the gas pedal for forward. The other pedal has to be nearly
// released, so pressing both changes nothing.
void VehicleController::chooseDirection(float speed, const VehicleInput& in) {
  if (std::abs(speed) > 1.f || m_shifting) {
    m_standstillSince = -1.0;
    return;
  }
  double now = world().time().time;
  // A negative time means not standing still. The clock starts on the first slow step, and faster
  // motion or a gear change resets it.
  if (m_standstillSince < 0.0) m_standstillSince = now;
  if (now - m_standstillSince < 0.25) return;
  if (currentGear >= 0 && in.brake > 0.1f && in.gas < 0.1f) {
    startRoutine(shiftRoutine(-1));
  } else if (currentGear < 0 && in.gas > 0.1f && in.brake < 0.1f) {
    startRoutine(shiftRoutine(0));
  }
}

// Moves one gear at a time and waits for that shift to finish before judging again; reverse is
// left alone. The engine speed follows from the road speed: 36 km/h is 10 m/s, on a 0.5 m wheel 20
// rad/s or about 191 rpm, and with a gear ratio of 3 and a final drive of 4 about 2292 rpm.
void VehicleController::automaticGears(float speed, float gas) {
  if (m_shifting || currentGear < 0) return;
  float rpm =
      std::abs(speed) / kKmhPerMs / poweredRadius() * kRpmPerRadS * gearRatio(currentGear) * finalDrive;
  int top = static_cast<int>(gearRatios.size()) - 1;
  // Without gas the gear is kept, so a vehicle coasting fast does not shift up.
  if (currentGear < top && rpm > shiftUpRpm && gas > 0.05f) {
    startRoutine(shiftRoutine(currentGear + 1));
  } else if (currentGear > 0 && rpm < shiftDownRpm) {
    startRoutine(shiftRoutine(currentGear - 1));
  }
}

// ---------------------------------------------------------------- driving

float VehicleController::speedKmh() const {
  engine::Rigidbody* rb = object().getComponentPtr<engine::Rigidbody>();
  if (rb == nullptr) return 0.f;
  // Signed speed along the vehicle's nose: negative when rolling backwards, and sideways sliding
  // does not count.
  return glm::dot(rb->velocity(), object().forward()) * kKmhPerMs;
}

// Adds a brake torque to one wheel on top of the pedals, for one frame. A second call for the same
// wheel replaces the first instead of adding to it, and a lasting effect needs a call each frame.
void VehicleController::applyWheelBrake(std::size_t wheel, float torque) {
  if (wheel >= m_extraBrakes.size() || !(torque > 0.f) || !std::isfinite(torque)) return;
  m_extraBrakes[wheel] = {torque, frameFor(world())};
}

void VehicleController::fixedUpdate() {
  const float dt = world().time().fixedDeltaTime;
  // Must come first: the chassis has to be in the physics world with a dynamic body before forces
  // are handed to it. Otherwise the step ends with the inputs and gear as they were.
  if (!build() || !m_chassis.sync(world().system<engine::PhysicsSystem>(), dt)) return;
  const float speed = speedKmh();
  VehicleInput in = controllable ? input() : VehicleInput{};
  // NaN would pass through clamp unchanged, so it is replaced before clamping.
  in.gas = std::clamp(finiteOr(in.gas, 0.f), 0.f, 1.f);
  in.brake = std::clamp(finiteOr(in.brake, 0.f), 0.f, 1.f);
  in.steer = std::clamp(finiteOr(in.steer, 0.f), -1.f, 1.f);
  // Semi-automatic mode only leaves out the choice of direction and the pedal swap; the forward
  // gears still change by themselves below.
  if (!semiAutomatic && controllable) {
    chooseDirection(speed, in);
    // Driving backwards on the pedals alone: brake pulls, gas stops.
    if (currentGear < 0) std::swap(in.gas, in.brake);
  }
  // Recorded after the swap, so in reverse these show throttle and brake as the vehicle uses them,
  // not which pedal is down.
  gasInput = in.gas;
  brakeInput = in.brake;
  automaticGears(speed, in.gas);
  if (controllable) {
    // Limits how fast the steering moves. With steerSpeed 4 and a step of 0.02 s it changes by at
    // most 0.08, so centre to full lock takes 13 steps. A vehicle that is not controllable keeps
    // its last steering here.
    float step = steerSpeed * dt;
    steerInput += std::clamp(in.steer - steerInput, -step, step);
  }
  // Has to be set before applyDrive(), which reads it.
  m_steerAngle = steerInput * steerAngleLimit(speed);
  applyDrive(dt, speed, in.gas, in.brake, in.handbrake);
  m_chassis.resist(rollingResistance, airDrag, dt);
}

// Each steering wheel points along its own circle around the turning centre
// on the rear axle line, the inner one sharper than the outer one.
float VehicleController::wheelSteer(std::size_t wheel, float tanCentre) const {
  if (!wheels[wheel].steer) return 0.f;
  const glm::vec3& c = m_chassis.restCentre(wheel);
  const float length = c.z - m_rearAxleZ;
  // A wheel almost on the turning line has no useful circle, and straight ahead needs none; both
  // take the centre angle.
  if (std::abs(length) < 0.1f || std::abs(tanCentre) < 1e-6f) return std::atan(tanCentre);
  // The circle's radius is length / tanCentre, and a wheel c.x to the right is that much nearer to
  // the centre in a right turn. With length 2.5 and tanCentre 0.5 the radius is 5: a wheel at
  // +0.75 gets about 30.5 degrees and one at -0.75 about 23.5. The result is in radians, as
  // setWheel() expects.
  return std::atan(length * tanCentre / (length - c.x * tanCentre));
}

void VehicleController::applyDrive(float dt, float speed, float gas, float brake, bool handbrake) {
  float throttle = gas;
  // Bullet ignores a wheel's brake while engine force acts on it, so braking has to close the
  // throttle completely. A gear change cuts the pull as well.
  if (brake > 0.02f || handbrake || m_shifting) throttle = 0.f;
  const float ratio = gearRatio(currentGear);
  const float radius = poweredRadius();
  // Never below idle, even at a standstill, so the torque curve has a sensible starting point.
  engineRpm = std::max<float>(
      idleRpm, std::abs(speed) / kKmhPerMs / radius * kRpmPerRadS * std::abs(ratio) * finalDrive);
  float torque = throttle * engineTorqueAt(engineRpm);
  // The governor: the engine stops pulling over the last 2 km/h to the limit.
  const bool reverse = currentGear < 0;
  const float along = reverse ? -speed : speed;
  const float limit = reverse ? float(maxReverseSpeed) : float(maxSpeed);
  // With a limit of 100 km/h the torque is whole up to 98, half at 99 and gone from 100 on.
  torque *= std::clamp((limit - along) / 2.f, 0.f, 1.f);
  int powered = 0;
  for (const VehicleWheel& w : wheels) powered += w.powered ? 1 : 0;
  // Engine torque through the gears, turned into newtons at the tyre and split evenly. 200 N m
  // with ratio 3, final drive 4, radius 0.5 and two driven wheels gives 2400 N each.
  const float force = torque * ratio * finalDrive / radius / static_cast<float>(std::max(1, powered));

  // Below the hold speed with the throttle closed the brakes hold the vehicle.
  const bool hold = throttle <= 0.f && std::abs(speed) < holdSpeed;
  // The cap is what all the brakes together can hold: 1500 N m on four wheels of radius 0.5 is
  // 12000 N. A stronger pull still moves the vehicle.
  if (hold) m_chassis.holdAgainstSlope(brakeTorque / radius * static_cast<float>(wheels.size()), dt);
  const float tanCentre = std::tan(glm::radians(m_steerAngle));
  const long long frame = world().time().frameCount;
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    float brakeNm = brake * brakeTorque;
    if (hold) brakeNm = std::max<float>(brakeNm, brakeTorque);
    // The handbrake works on the wheels that do not steer. The larger of the two brakes counts,
    // not their sum.
    if (handbrake && !wheels[i].steer) brakeNm = std::max<float>(brakeNm, handbrakeTorque);
    // Compared by frame, so the extra torque acts in each fixed step of its frame and lapses
    // afterwards without being cleared.
    if (frame == m_extraBrakes[i].frame) brakeNm += m_extraBrakes[i].torque;
    m_chassis.setWheel(i, wheelSteer(i, tanCentre), wheels[i].powered ? force : 0.f, brakeNm, dt);
  }
}

// ---------------------------------------------------------------- per frame

void VehicleController::update() {
  m_chassis.placeWheels(object(), wheels);
  if (controllable) gearStep();
}

void VehicleController::gearStep() {}

void VehicleController::teleport(const glm::vec3& position, const glm::quat& rotation) {
  const glm::quat r = glm::normalize(rotation);
  // With a Rigidbody the move goes through the body, and its old motion is cleared so that the
  // vehicle does not carry on from the new place.
  if (auto* rb = object().getComponentPtr<engine::Rigidbody>()) {
    rb->teleport(position, r);
    rb->setVelocity(glm::vec3(0.f));
    rb->setAngularVelocity(glm::vec3(0.f));
  } else {
    object().setPositionAndRotation(position, r);
  }
  steerInput = 0.f;
  m_steerAngle = 0.f;
  // Must follow the zeroing above: for a running vehicle settle() sets the small upward velocity
  // that cancels the next step of gravity, and clearing it afterwards would make the vehicle drop
  // and bounce. The wheels are placed last, from the suspension and steering that settle() has
  // reset.
  m_chassis.settle(world().time().fixedDeltaTime);
  m_chassis.placeWheels(object(), wheels);
}

// ---------------------------------------------------------------- registry

namespace {
// The quoted names are separate from the C++ members, so renaming a member leaves the registered
// name as it is.
void describeVehicleController(engine::TypeBuilder<VehicleController>& t) {
  t.field("wheels", &VehicleController::wheels);
  t.field("suspensionRestLength", &VehicleController::suspensionRestLength);
  t.field("suspensionTravel", &VehicleController::suspensionTravel);
  t.field("suspensionFrequency", &VehicleController::suspensionFrequency);
  t.field("suspensionDamping", &VehicleController::suspensionDamping);
  t.field("tyreGrip", &VehicleController::tyreGrip);
  t.field("rollInfluence", &VehicleController::rollInfluence);
  t.field("engineTorque", &VehicleController::engineTorque);
  t.field("idleRpm", &VehicleController::idleRpm);
  t.field("peakTorqueRpm", &VehicleController::peakTorqueRpm);
  t.field("maxRpm", &VehicleController::maxRpm);
  t.field("gearRatios", &VehicleController::gearRatios);
  t.field("reverseRatio", &VehicleController::reverseRatio);
  t.field("finalDrive", &VehicleController::finalDrive);
  t.field("shiftUpRpm", &VehicleController::shiftUpRpm);
  t.field("shiftDownRpm", &VehicleController::shiftDownRpm);
  t.field("shiftTime", &VehicleController::shiftTime);
  t.field("maxSpeed", &VehicleController::maxSpeed);
  t.field("maxReverseSpeed", &VehicleController::maxReverseSpeed);
  t.field("brakeTorque", &VehicleController::brakeTorque);
  t.field("handbrakeTorque", &VehicleController::handbrakeTorque);
  t.field("holdSpeed", &VehicleController::holdSpeed);
  t.field("rollingResistance", &VehicleController::rollingResistance);
  t.field("airDrag", &VehicleController::airDrag);
  t.field("lowSpeedSteerAngle", &VehicleController::lowSpeedSteerAngle);
  t.field("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle);
  t.field("highSpeedSteerSpeed", &VehicleController::highSpeedSteerSpeed);
  t.field("steerSpeed", &VehicleController::steerSpeed);
  t.field("controllable", &VehicleController::controllable);
  t.field("aiDriven", &VehicleController::aiDriven);
  t.field("semiAutomatic", &VehicleController::semiAutomatic);
  t.field("currentGear", &VehicleController::currentGear);
  t.method("changeGear", &VehicleController::changeGear);
}
}  // namespace

}  // namespace vehicle

void vehicle::registerVehicleController(engine::TypeRegistry& registry) {
  engine::registerComponent<vehicle::VehicleController>(registry, "VehicleController",
                                                        vehicle::describeVehicleController);
}
