#pragma once
// The drive train of a wheeled vehicle (the player's bus): a raycast vehicle
// on the Rigidbody of the same object, an engine with a torque curve, a
// semi-automatic gearbox, speed-sensitive steering and brakes.
//
// It sits on the vehicle's root object next to a Rigidbody (and its
// colliders, which give the chassis its compound shape; put the centre of
// mass low with the Rigidbody's "centerOfMass"). The vehicle is built when
// the component is enabled and that body exists, and taken out of the physics
// world when the component is disabled or destroyed. While the body is
// kinematic (the game freezes the bus) the vehicle does nothing.
//
// Input: setInput() each frame (the on-screen input does it for every
// controllable, non-AI controller, in its input step before the fixed steps),
// or holdInput() for scripts. Given during a frame it drives that frame's
// physics steps; given between frames, the next frame's. An input nobody
// renews lapses after its frame, so a removed control never leaves the gas
// pedal held. While `controllable` is clear every input is ignored: no
// gas, no brake, the steering stays where it is, and the vehicle coasts.
//
// Steps: the forces are set in fixedUpdate, before each physics step; the
// visible wheels follow in update, after the physics steps of the frame.
// The Bullet side (wheels, suspension, the visible wheels) is VehicleChassis.
// The defaults are the tuned 12 t city bus. Known limit: the root object is
// expected to have scale 1.

#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/CheckedFields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/vehicle/VehicleChassis.h"
#include "platform/vehicle/VehicleInput.h"
#include "platform/vehicle/VehicleWheel.h"

namespace vehicle {

struct UnitRule {
  static bool ok(float v) { return v >= 0.f && v <= 1.f; }
  static constexpr const char* kText = "must be between 0 and 1";
};
struct SteerAngleRule {
  static bool ok(float v) { return v >= 0.f && v <= 70.f; }
  static constexpr const char* kText = "must be between 0 and 70 degrees";
};
using UnitFloat = engine::CheckedFloat<UnitRule>;
using SteerAngle = engine::CheckedFloat<SteerAngleRule>;

class VehicleController : public engine::Component {
 public:
  VehicleController();
  ~VehicleController() override;
  VehicleController(const VehicleController&) = delete;
  VehicleController& operator=(const VehicleController&) = delete;

  // The most recently created controller (set in the creation step of each).
  // Never cleared; read it only while its scene is loaded.
  static engine::Ref<VehicleController> registered;

  // The enabled controllers of a world, in the order they were enabled (kept
  // in the World's own state): the on-screen input feeds them without
  // walking the scene each frame.
  static const std::vector<VehicleController*>& enabledControllers(const engine::World& world);

  // ---- settings (scene data) ----
  // Out-of-range values are load errors; values that only make sense
  // together (rpm bands, gears) are checked when the component wakes, and a
  // controller with bad settings logs why and disables itself.
  std::vector<VehicleWheel> wheels;
  // Suspension: rest length and travel in metres; the spring as a natural
  // frequency (Hz) and its damping as a fraction of critical, so both scale
  // with the mass of the body.
  engine::PositiveFloat suspensionRestLength{0.35f};
  engine::PositiveFloat suspensionTravel{0.2f};
  engine::PositiveFloat suspensionFrequency{1.4f};
  engine::NonNegativeFloat suspensionDamping{0.5f};
  engine::PositiveFloat tyreGrip{1.0f};  // tyre friction coefficient
  UnitFloat rollInfluence{0.25f};        // below 1 keeps a tall vehicle upright in turns
  // Engine: peak torque in N m at the crankshaft. The curve gives 70 % at
  // idle, 100 % at peakTorqueRpm and 75 % at maxRpm, where the limiter cuts in.
  engine::PositiveFloat engineTorque{880.f};
  engine::PositiveFloat idleRpm{600.f};
  engine::PositiveFloat peakTorqueRpm{1200.f};
  engine::PositiveFloat maxRpm{2400.f};
  // Gearbox: forward ratios from first gear up, the reverse ratio and the
  // axle. Forward gears change by themselves between shiftDownRpm and
  // shiftUpRpm; each change holds the clutch out for shiftTime seconds.
  std::vector<engine::PositiveFloat> gearRatios{3.4f, 2.0f, 1.4f, 1.0f};
  engine::PositiveFloat reverseRatio{3.4f};
  engine::PositiveFloat finalDrive{4.0f};
  engine::PositiveFloat shiftUpRpm{2100.f};
  engine::PositiveFloat shiftDownRpm{1000.f};
  engine::NonNegativeFloat shiftTime{0.35f};
  engine::PositiveFloat maxSpeed{65.f};         // km/h forward; the engine stops pulling there
  engine::PositiveFloat maxReverseSpeed{12.f};  // km/h
  // Brakes: torque per wheel in N m at full pedal; the handbrake acts on the
  // wheels that do not steer.
  engine::PositiveFloat brakeTorque{7500.f};
  engine::NonNegativeFloat handbrakeTorque{12000.f};
  // Below this speed (km/h) with no gas the brakes hold the vehicle still.
  engine::NonNegativeFloat holdSpeed{1.5f};
  engine::NonNegativeFloat rollingResistance{0.012f};  // fraction of the weight
  engine::NonNegativeFloat airDrag{3.f};               // N per (m/s)^2
  // Steering: the angle at the middle of the front axle narrows from
  // lowSpeedSteerAngle (degrees) at rest to highSpeedSteerAngle at
  // highSpeedSteerSpeed (km/h) and above; the outer front wheel turns less
  // than the inner one. steerSpeed: how fast the steering follows the
  // input, in full input ranges per second.
  SteerAngle lowSpeedSteerAngle{40.f};
  SteerAngle highSpeedSteerAngle{10.f};
  float highSpeedSteerSpeed = 50.f;  // set by the game's steering slider; 0 or less: always narrow
  engine::PositiveFloat steerSpeed{2.5f};

  // ---- state ----
  bool controllable = true;
  bool aiDriven = false;
  // Set: the direction changes only through ChangingGear (the gear buttons).
  // Clear: the pedals choose it (brake at a standstill selects reverse, gas
  // at a standstill in reverse selects first gear).
  bool semiAutomatic = true;
  int currentGear = 0;     // -1 reverse, 0 first gear, 1.. higher gears
  float brakeInput = 0.f;  // the brake pedal in use, 0..1
  float gasInput = 0.f;    // the gas pedal in use, 0..1
  float steerInput = 0.f;  // the steering in use, -1..1, after smoothing
  float engineRpm = 0.f;

  // ---- input ----
  void setInput(const VehicleInput& input);
  // Scripts and tests: use this input for `seconds` of game time, in place of
  // what setInput gives.
  void holdInput(const VehicleInput& input, float seconds);
  void releaseInput();
  // The input the next physics step uses (before the controllable flag).
  VehicleInput input() const;

  // ---- gears ----
  // The gear-change routine: clutch out for shiftTime, then the target gear
  // (-1 reverse, 0 first gear). Start it with startRoutine(ChangingGear(g)),
  // or changeGear(g). The last change started wins.
  engine::Routine ChangingGear(int gear);
  void changeGear(int gear);
  bool shifting() const { return m_shifting; }
  // -1 in reverse, +1 otherwise.
  int direction() const { return currentGear < 0 ? -1 : 1; }

  // ---- readings ----
  // Signed speed along the vehicle's forward axis (negative when rolling back).
  float speedKmh() const;
  // The steering angle limit at a speed, in degrees.
  float steerAngleLimit(float speedKmh) const;
  // The steering angle in use at the middle of the front axle, degrees (+ right).
  float steerAngle() const { return m_steerAngle; }
  bool ready() const { return m_chassis.built(); }
  std::size_t wheelCount() const { return wheels.size(); }
  bool isFrontWheel(std::size_t wheel) const { return wheel < wheels.size() && wheels[wheel].steer; }
  bool wheelGrounded(std::size_t wheel) const { return m_chassis.grounded(wheel); }
  // The first problem in the settings, empty when they are usable.
  std::string settingsProblem() const;
  // Engine torque (N m) at full gas and an engine speed.
  float engineTorqueAt(float rpm) const;

  // ---- actions ----
  // An extra brake torque (N m) on one wheel, held through the physics steps
  // of this frame (called between frames: of the next); call it every frame,
  // before the fixed steps, to keep braking.
  void applyWheelBrake(std::size_t wheel, float torque);
  // Put the vehicle at a pose, at rest: no velocity, suspension at rest, the
  // steering centred. Safe at any time outside a physics step.
  void teleport(const glm::vec3& position, const glm::quat& rotation);

  // The per-frame gear step while the vehicle can be controlled; empty here,
  // for subclasses that add to the gearbox.
  virtual void gearStep();

  btRaycastVehicle* raycastVehicle() const { return m_chassis.raycastVehicle(); }

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void fixedUpdate() override;
  void update() override;

 private:
  bool build();
  engine::Routine shiftRoutine(int gear);
  void chooseDirection(float speed, const VehicleInput& in);
  void automaticGears(float speed, float gas);
  void applyDrive(float dt, float speed, float gas, float brake, bool handbrake);
  float wheelSteer(std::size_t wheel, float tanCentre) const;
  float poweredRadius() const;
  float gearRatio(int gear) const;

  VehicleChassis m_chassis;
  bool m_reportedMissingBody = false;
  float m_rearAxleZ = 0.f;
  float m_steerAngle = 0.f;
  struct ExtraBrake {
    float torque = 0.f;
    long long frame = -10;
  };
  std::vector<ExtraBrake> m_extraBrakes;

  VehicleInput m_frameInput;
  long long m_frameInputFrame = -10;
  VehicleInput m_heldInput;
  double m_heldUntil = -1.0;

  bool m_shifting = false;
  unsigned m_shiftSerial = 0;
  double m_standstillSince = -1.0;
};

}  // namespace vehicle
