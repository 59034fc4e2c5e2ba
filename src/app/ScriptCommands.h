#pragma once
// The built-in commands of the scenario scripts, grouped by the module they
// need. ScriptRunner adds all of them; a command whose module is not in this
// build fails with a line saying which module it needs.

namespace app {

class ScriptRunner;

// wait, frames, load, set-/expect-int, set-/expect-float, expect-scene,
// expect-active, expect-log, expect-near, call, invoke, key, screenshot.
void addEngineCommands(ScriptRunner& runner);
// click, tap, hold, drag, expect-text.
void addUiCommands(ScriptRunner& runner);
// place-bus, drive, expect-speed.
void addVehicleCommands(ScriptRunner& runner);
// ad-watch, ad-skip, expect-ad-showing.
void addAdsCommands(ScriptRunner& runner);
// autopilot.
void addAutopilotCommands(ScriptRunner& runner);
// monkey, memory-mark, expect-memory-growth.
void addSoakCommands(ScriptRunner& runner);

}  // namespace app
