// The engine's script commands: time, scenes, stored values, objects, the
// log, registered methods, keys and screenshots.

#include "app/ScriptCommands.h"

#include <SDL.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <glm/glm.hpp>

#include "app/ScriptRunner.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

namespace app {
namespace {

using Runner = ScriptRunner;
using Call = ScriptRunner::Call;
using Step = ScriptRunner::Step;

// Frame times added up can land just under the round number asked for, such as 0.99999 for 1. The
// tolerance ends the step there instead of letting one more frame run.
constexpr double kTimeTolerance = 1e-4;
constexpr float kFloatTolerance = 1e-4f;

// Six significant digits keep the failure messages readable: 0.1f prints as 0.1, not as the longer
// value it has once widened to double.
std::string formatFloat(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(v));
  return buf;
}

// ---------------------------------------------------------------- time

Step wait(Call& call) { return call.seconds() + kTimeTolerance >= call.number(0) ? Step::Done : Step::Wait; }

// The frame count is 0 on a step's first call, so "frames 0" ends at once and "frames 3" waits on
// counts 0, 1 and 2.
Step frames(Call& call) { return call.frames() >= call.integer(0) ? Step::Done : Step::Wait; }

void checkFrames(const Call& call) {
  if (call.integer(0) < 0) call.usage("N must be 0 or more");
}

// ---------------------------------------------------------------- scenes

// A scene file named in a script: as given, else next to the script, else in the assets.
std::string sceneArgument(const Call& call, const std::string& name) {
  // Scene names, build indices and files in the build list need no search, so they go through
  // unchanged. A file found nowhere is also returned as given, which leaves the error to the load
  // itself.
  if (!name.ends_with(".json") || call.world().buildList().indexOf(name) >= 0) return name;
  std::filesystem::path p(name);
  std::error_code ec;
  // The error_code form of exists() returns false on a file system error instead of throwing, so
  // the search simply moves on to the next place.
  if (p.is_absolute() || std::filesystem::exists(p, ec)) return name;
  std::filesystem::path nextToScript = call.runner().folder() / p;
  if (std::filesystem::exists(nextToScript, ec)) return nextToScript.string();
  std::filesystem::path inAssets = call.world().assetPath(name);
  if (std::filesystem::exists(inAssets, ec)) return inAssets.string();
  return name;
}

// The first call only asks for the scene; later calls wait until the change is no longer pending.
// The load error is read after that, since before then it could not yet tell how this load ended.
// It is thrown as a DataError instead of going through call.fail(), which keeps a scene that
// cannot be loaded apart from a failed expectation.
Step load(Call& call) {
  engine::World& w = call.world();
  if (call.frames() == 0) {
    w.loadScene(sceneArgument(call, call.word(0)));
    return Step::Wait;
  }
  if (w.sceneChangePending()) return Step::Wait;
  if (!w.lastLoadError().empty()) throw engine::DataError(w.lastLoadError());
  return Step::Done;
}

// Waits at most two frames for a pending change, then judges by whichever scene is loaded, so a
// change that stays pending cannot hold up the script.
Step expectScene(Call& call) {
  // A change asked for during the last frame takes effect at its end.
  if (call.world().sceneChangePending() && call.frames() < 2) return Step::Wait;
  std::string now = call.world().sceneName();
  if (now != call.word(0)) call.fail("the loaded scene is '" + now + "'");
  return Step::Done;
}

// ---------------------------------------------------------------- stored values

Step setInt(Call& call) {
  engine::Prefs::setInt(call.word(0), call.integer(1));
  return Step::Done;
}

Step setFloat(Call& call) {
  engine::Prefs::setFloat(call.word(0), call.number(1));
  return Step::Done;
}

Step expectInt(Call& call) {
  int got = engine::Prefs::getInt(call.word(0));
  if (got != call.integer(1)) call.fail("found " + std::to_string(got));
  return Step::Done;
}

Step expectFloat(Call& call) {
  float got = engine::Prefs::getFloat(call.word(0));
  // Negated so that a stored NaN fails: every comparison with NaN is false, and a plain "greater
  // than" test would let it pass.
  if (!(std::fabs(got - call.number(1)) <= kFloatTolerance)) call.fail("found " + formatFloat(got));
  return Step::Done;
}

// ---------------------------------------------------------------- objects and the log

Step expectActive(Call& call) {
  engine::Object& o = call.object(0);
  bool got = o.activeInHierarchy();
  if (got == call.boolean(1)) return Step::Done;
  std::string found = got ? "it is active" : "it is inactive";
  // Here the object is switched on but something above it is not. The walk goes from the parent
  // upwards and names the nearest object whose own flag is off, which is the one to look at first.
  if (!got && o.activeSelf()) {
    for (engine::Object* p = o.parentPtr(); p != nullptr; p = p->parentPtr())
      if (!p->activeSelf()) {
        found += " (its own flag is on; '" + p->path() + "' is inactive)";
        break;
      }
  }
  call.fail(found);
}

Step expectNear(Call& call) {
  float d = glm::length(call.object(0).position() - call.object(1).position());
  // Exactly METRES apart still passes, and a NaN distance fails.
  if (!(d <= call.number(2))) call.fail("they are " + formatFloat(d) + " m apart");
  return Step::Done;
}

void checkNear(const Call& call) { call.requireNonNegative(2); }

// Looks through the lines logged so far and does not wait for one to come. The text may stand
// anywhere in a line, and case matters.
Step expectLog(Call& call) {
  for (const auto& line : call.runner().logSinceStart())
    if (line.find(call.word(0)) != std::string::npos) return Step::Done;
  call.fail("no log line since the script began contains it");
}

// ---------------------------------------------------------------- registered methods

const engine::TypeInfo& componentType(const Call& call, std::size_t i) {
  const engine::TypeInfo* t = engine::TypeRegistry::instance().find(call.word(i));
  if (t == nullptr) call.usage("no component type '" + call.word(i) + "' (see --list-components)");
  return *t;
}

// The method named by word i+1 of the type named by word i, with its int
// argument checked against the words given.
const engine::MethodInfo& methodOf(const Call& call, std::size_t i) {
  // The word positions follow from i. For "call PATH COMPONENT METHOD INT" i is 1, so the type is
  // word 1, the method word 2 and the number word 3; for "invoke", which has no path, i is 0 and
  // each moves down by one.
  const engine::TypeInfo& t = componentType(call, i);
  const engine::MethodInfo* m = t.findMethod(call.word(i + 1));
  if (m == nullptr)
    call.usage(t.name + " has no callable method '" + call.word(i + 1) + "' (see --list-components)");
  // The number must be there exactly when the method takes one. This is what lets callMethod()
  // read it without testing for it again.
  if (m->takesInt && !call.has(i + 2)) call.usage(t.name + "." + m->name + " takes a whole number");
  if (!m->takesInt && call.has(i + 2)) call.usage(t.name + "." + m->name + " takes no argument");
  return *m;
}

// Gives the first component whose type name matches exactly, or null when there is none. If an
// object has two of the same type, the later one cannot be reached from a script.
engine::Component* componentNamed(const engine::Object& o, const std::string& type) {
  for (const auto& c : o.components())
    if (c->type().name == type) return c.get();
  return nullptr;
}

// As a UI binding calls it: inside the engine's error boundary, so a missing
// object in the game's code logs a line and the game (and script) go on.
void callMethod(const Call& call, engine::Component& c, const engine::MethodInfo& m, std::size_t argIndex) {
  // The word is read only when the method takes an int, as it is absent otherwise; the 0 is then
  // just a filler for the call.
  int arg = m.takesInt ? call.integer(argIndex) : 0;
  call.world().guarded(&c, m.name.c_str(), [&] { m.call(c, arg); });
}

// The method is called on the first pass only. Wait then lets a frame run before the step ends, so
// the next script line sees what the call led to.
Step callOnObject(Call& call) {
  if (call.frames() > 0) return Step::Done;
  const engine::MethodInfo& m = methodOf(call, 1);
  engine::Component* c = componentNamed(call.object(0), call.word(1));
  if (c == nullptr) call.fail("'" + call.word(0) + "' has no " + call.word(1));
  callMethod(call, *c, m, 3);
  return Step::Wait;
}

// Called for its checks alone; the method it returns is looked up again when the step runs.
void checkCallOnObject(const Call& call) { methodOf(call, 1); }

Step invokeAnywhere(Call& call) {
  if (call.frames() > 0) return Step::Done;
  const engine::MethodInfo& m = methodOf(call, 0);
  engine::Component* found = nullptr;
  // The walk does not stop at a match, so the null test is what keeps the first one. Inactive
  // objects and those about to be destroyed are passed over.
  call.world().forEachObject([&](engine::Object& o) {
    if (found == nullptr && o.activeInHierarchy() && !o.destroyPending())
      found = componentNamed(o, call.word(0));
  });
  if (found == nullptr) call.fail("no live " + call.word(0) + " in the loaded scenes");
  callMethod(call, *found, m, 2);
  return Step::Wait;
}

void checkInvokeAnywhere(const Call& call) { methodOf(call, 0); }

// ---------------------------------------------------------------- devices

std::string keyName(const std::string& word) {
  // Lower case, as InputTranslator names its keys, so a scripted press sets the same key as a real
  // one.
  std::string k;
  for (char c : word) k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

// Presses on the first call and releases on a later one, so the game gets at least one frame with
// the key down even when SECONDS is 0 or left out. With SECONDS at 0.5 the key stays down until
// half a second of the step has passed.
Step key(Call& call) {
  engine::Input& in = call.world().input();
  std::string name = keyName(call.word(0));
  if (call.frames() == 0) {
    in.setKey(name, true);
    return Step::Wait;
  }
  if (call.has(1) && call.seconds() + kTimeTolerance < call.number(1)) return Step::Wait;
  in.setKey(name, false);
  return Step::Done;
}

void checkKey(const Call& call) {
  const std::string name = keyName(call.word(0));
  const std::string pad = engine::Input::kPadPrefix;
  // rfind() with position 0 matches only at the start, so this asks whether the name begins with
  // the pad prefix. What follows the prefix must be a button SDL knows; names without it are
  // looked up as keyboard scancodes.
  if (name.rfind(pad, 0) == 0) {
    if (SDL_GameControllerGetButtonFromString(name.substr(pad.size()).c_str()) ==
        SDL_CONTROLLER_BUTTON_INVALID)
      call.usage("no controller button named '" + call.word(0) +
                 "' (\"pad a\", \"pad start\", \"pad dpleft\", ...)");
  } else if (SDL_GetScancodeFromName(call.word(0).c_str()) == SDL_SCANCODE_UNKNOWN) {
    call.usage("no key named '" + call.word(0) + "' (SDL scancode names: a, space, left, f1, ...)");
  }
  if (call.has(1)) call.requireNonNegative(1);
}

// Asks for the picture on the first call and reads the outcome on the next, after a frame has had
// the chance to be drawn.
Step screenshot(Call& call) {
  if (call.frames() == 0) {
    call.runner().requestScreenshot(call.word(0));
    return Step::Wait;
  }
  // Three outcomes: no value means nothing was drawn, a non-empty string is the error to report,
  // and an empty string means success.
  const auto& result = call.runner().screenshotResult();
  if (!result) call.fail("no screenshot was taken: this run draws nothing");
  if (!result->empty()) call.fail(*result);
  return Step::Done;
}

}  // namespace

// Each entry gives the argument kinds, the help text, the step function and, where the words need
// more than their kind checked, a check function. Step functions read words by position, so
// changing the order of the arguments here means changing the indices there.
void addEngineCommands(ScriptRunner& r) {
  const auto word = Runner::word;
  const auto integer = Runner::integer;
  const auto number = Runner::number;
  r.addCommand("wait", {{number("SECONDS")}, "let SECONDS of frame time pass", wait, [](const Call& c) {
                          c.requireNonNegative(0);
                        }});
  r.addCommand("frames", {{integer("N")}, "let N frames run", frames, checkFrames});
  r.addCommand("load",
               {{word("SCENE")}, "load a scene (name, build index or .json file); exit 2 if it fails", load});
  r.addCommand("expect-scene", {{word("NAME")}, "the loaded scene is NAME", expectScene});
  r.addCommand("set-int", {{word("KEY"), integer("V")}, "store int V under KEY", setInt});
  r.addCommand("set-float", {{word("KEY"), number("V")}, "store float V under KEY", setFloat});
  r.addCommand("expect-int", {{word("KEY"), integer("V")}, "the int stored under KEY is V", expectInt});
  r.addCommand("expect-float",
               {{word("KEY"), number("V")}, "the float under KEY is V (within 1e-4)", expectFloat});
  r.addCommand("expect-active", {{word("PATH"), Runner::boolean("true|false")},
                                 "the object is active in the hierarchy (or not)",
                                 expectActive});
  r.addCommand("expect-near", {{word("PATH"), word("PATH"), number("METRES")},
                               "the two objects are at most METRES apart",
                               expectNear,
                               checkNear});
  r.addCommand("expect-log",
               {{Runner::rest("TEXT")}, "a log line since the script began contains TEXT", expectLog});
  r.addCommand("call", {{word("PATH"), word("COMPONENT"), word("METHOD"), Runner::optional(integer("INT"))},
                        "call a registered method of the object's component",
                        callOnObject,
                        checkCallOnObject});
  // The path is gone, so the component is word 0 here and word 1 in "call"; each command therefore
  // has its own step and check function.
  r.addCommand("invoke", {{word("COMPONENT"), word("METHOD"), Runner::optional(integer("INT"))},
                          "the same, on the first live component of that type",
                          invokeAnywhere,
                          checkInvokeAnywhere});
  r.addCommand(
      "key",
      {{word("NAME"), Runner::optional(number("SECONDS"))},
       "press a key (SDL scancode name) or a pad button (\"pad a\"), hold it SECONDS or a frame, release",
       key,
       checkKey});
  r.addCommand("screenshot", {{word("FILE")}, "write a PNG of the next frame", screenshot});
}

}  // namespace app
