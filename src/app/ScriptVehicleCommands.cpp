// The bus commands of the scenario scripts. They act on the live bus: the
// object named "PlayerCar(Clone)", else the first active vehicle controller.

#include <algorithm>
#include <cstdio>

#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/vehicle/VehicleController.h"

namespace app {
namespace {

using Runner = ScriptRunner;
using Call = ScriptRunner::Call;
using Step = ScriptRunner::Step;

// Runs at load time, so a bad range stops the script before the first frame. Exactly -1 and 1 are
// accepted.
void checkDrive(const Call& call) {
  for (std::size_t i : {0u, 1u})
    if (call.number(i) < -1.f || call.number(i) > 1.f) call.usage(call.word(i) + " is outside -1..1");
  if (call.number(2) < 0.f) call.usage("SECONDS must be 0 or more");
}

// Equal bounds are allowed; swapped ones could never be met by any speed.
void checkSpeed(const Call& call) {
  if (call.number(0) > call.number(1)) call.usage("MIN is above MAX");
}

// Looked up anew on each call, so a bus that is replaced while a line runs is picked up. A named
// object without a controller below it falls through to the general search.
vehicle::VehicleController& bus(const Call& call) {
  engine::World& w = call.world();
  if (engine::Object* o = w.find("PlayerCar(Clone)").get())
    if (auto* c = o->getComponentInChildren<vehicle::VehicleController>()) return *c;
  if (auto* c = w.findComponent<vehicle::VehicleController>()) return *c;
  call.fail("no live bus: no object 'PlayerCar(Clone)' and no active VehicleController");
}

Step placeBus(Call& call) {
  if (call.frames() > 0) return Step::Done;
  engine::Object& target = call.object(0);
  bus(call).teleport(target.position(), target.rotation());
  // Gives the world one step with the new pose before the next line runs.
  return Step::Wait;
}

Step drive(Call& call) {
  vehicle::VehicleController& c = bus(call);
  // Counts script frame time. With SECONDS 0.5 and frames of 0.25 s, left is 0.5, then 0.25, then
  // 0, so two frames are driven and the third call ends the line. SECONDS 0 ends on the first call
  // without driving.
  double left = call.number(2) - call.seconds();
  // The small tolerance absorbs rounding in the summed frame times, which could otherwise cost one
  // more frame.
  if (left <= 1e-4) {
    // The last hold reached about half a second past the end, so without this release the input
    // could run on into the following lines.
    c.releaseInput();
    return Step::Done;
  }
  vehicle::VehicleInput in;
  // GAS is split by sign: 0.7 gives gas 0.7 and brake 0, while -0.4 gives gas 0 and brake 0.4.
  in.gas = std::max(0.f, call.number(0));
  in.brake = std::max(0.f, -call.number(0));
  in.steer = call.number(1);
  // Renewed every frame, so it lasts the script's SECONDS of frame time
  // whatever the time scale does to game time.
  c.holdInput(in, static_cast<float>(left) + 0.5f);
  return Step::Wait;
}

Step expectSpeed(Call& call) {
  float v = bus(call).speedKmh();
  // Both bounds count as met. The speed is judged once, in this frame, so a script has to wait or
  // drive first.
  if (v >= call.number(0) && v <= call.number(1)) return Step::Done;
  char buf[64];
  std::snprintf(buf, sizeof buf, "the bus runs at %.2f km/h", static_cast<double>(v));
  call.fail(buf);
}

// One line with the bus's pose and speed, to compare runs (a replay with the
// same seed must print the same line).
Step logBus(Call& call) {
  vehicle::VehicleController& c = bus(call);
  // This is the object that carries the controller, which may be a child of the one bus() finds by
  // name.
  const engine::Object& o = c.object();
  const glm::vec3 p = o.position();
  const glm::quat q = o.rotation();
  char buf[200];
  // The quaternion is printed w first, then x, y, z.
  std::snprintf(buf, sizeof buf, "bus at %.5f %.5f %.5f, rotation %.6f %.6f %.6f %.6f, %.4f km/h",
                static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z),
                static_cast<double>(q.w), static_cast<double>(q.x), static_cast<double>(q.y),
                static_cast<double>(q.z), static_cast<double>(c.speedKmh()));
  engine::log::info(buf);
  return Step::Done;
}

}  // namespace

void addVehicleCommands(ScriptRunner& r) {
  const auto number = Runner::number;
  // No load-time check here: whether PATH exists is only known when the line runs.
  r.addCommand(
      "place-bus",
      {{Runner::word("PATH")}, "put the bus at the object's position and rotation, at rest", placeBus});
  r.addCommand("drive", {{number("GAS"), number("STEER"), number("SECONDS")},
                         "hold GAS (-1 full brake .. 1 full gas) and STEER (-1 left .. 1 right) for SECONDS",
                         drive,
                         checkDrive});
  r.addCommand("expect-speed", {{number("MIN"), number("MAX")},
                                "the bus's forward speed is MIN..MAX km/h (negative rolling back)",
                                expectSpeed,
                                checkSpeed});
  r.addCommand("log-bus", {{}, "log one line with the bus's position, rotation and speed", logBus});
}

}  // namespace app
