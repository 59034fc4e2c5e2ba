// The autopilot command of the scenario scripts: the autopilot takes the
// live bus and the line waits until the level is won.

#include <cstdio>

#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "gameplay/autopilot/Autopilot.h"
#include "platform/engine/Log.h"

namespace app {
namespace {

using Runner = ScriptRunner;
using Call = ScriptRunner::Call;
using Step = ScriptRunner::Step;

// Called again each frame while it returns Wait. A win is looked at before a failure and before
// the time limit, so a level completed on the very frame the limit is reached still passes. The
// log line reports the time taken, the least clearance and the number of plans.
Step autopilotDrive(Call& call) {
  ::Autopilot* pilot = autopilot::engage(call.world());
  if (pilot == nullptr)
    call.fail("no live bus: no object 'PlayerCar(Clone)' and no active VehicleController");
  char buf[200];
  if (pilot->completed()) {
    std::snprintf(buf, sizeof buf, "autopilot: level completed in %.2f s, least clearance %.2f m, %d plans",
                  call.seconds(), double(pilot->leastClearance()), pilot->plans());
    engine::log::info(buf);
    return Step::Done;
  }
  if (pilot->failed()) call.fail("the autopilot gave up: " + pilot->problem());
  // The limit itself is already too late: with SECONDS at 60, an unfinished level fails once 60.0
  // s have passed.
  if (call.seconds() >= call.number(0)) {
    std::snprintf(buf, sizeof buf, "the level was not completed in %.1f s", double(call.number(0)));
    call.fail(buf);
  }
  return Step::Wait;
}

// The negated comparison turns away NaN along with zero and negative values.
void checkSeconds(const Call& call) {
  if (!(call.number(0) > 0.f)) call.usage("SECONDS must be more than 0");
}

}  // namespace

void addAutopilotCommands(ScriptRunner& r) {
  r.addCommand("autopilot", {{Runner::number("SECONDS")},
                             "the autopilot drives the bus; fails unless the level is won within SECONDS",
                             autopilotDrive,
                             checkSeconds});
}

}  // namespace app
