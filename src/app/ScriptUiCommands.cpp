// The UI commands of the scenario scripts: buttons, gestures on on-screen
// controls, texts.

#include <cstdio>
#include <optional>

#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace app {
namespace {

using Runner = ScriptRunner;
using Call = ScriptRunner::Call;
using Step = ScriptRunner::Step;

// fail() never returns, so the dereference is reached only with a system present.
engine::UiSystem& uiSystem(const Call& call) {
  auto* ui = call.world().system<engine::UiSystem>();
  if (ui == nullptr) call.fail("needs the UI system, and none is installed in this world");
  return *ui;
}

// Starts a gesture on the first call, then waits until the UI has played it
// out (its release, and the click it makes, are handled in that frame).
template <class Start>
Step gesture(Call& call, Start start) {
  // The object path is looked up only when the gesture starts; later calls only ask the UI whether
  // gestures are still pending.
  engine::UiSystem& ui = uiSystem(call);
  if (call.frames() == 0) {
    std::string why;
    if (!start(ui, call.object(0), why)) call.fail(why.empty() ? "the UI refused the gesture" : why);
    // The UI plays the gesture in the frames after this poll, so the line takes at least one
    // frame.
    return Step::Wait;
  }
  return ui.gesturesPending() ? Step::Wait : Step::Done;
}

// Calls the handlers directly, past the UI routing that tap goes through, so it makes its own
// checks first.
Step click(Call& call) {
  if (call.frames() > 0) return Step::Done;
  engine::Object& o = call.object(0);
  auto* b = o.getComponentPtr<engine::Button>();
  if (b == nullptr) call.fail("'" + call.word(0) + "' has no Button");
  // object() finds inactive objects too, so activity has to be tested here.
  if (!o.activeInHierarchy()) call.fail("'" + call.word(0) + "' is inactive");
  if (!b->enabled()) call.fail("its Button is disabled");
  if (!b->interactable()) call.fail("its Button is not interactable");
  b->runClickHandlers();
  // The next line runs one frame later, when the world has stepped with what the handlers changed.
  return Step::Wait;
}

Step tap(Call& call) {
  return gesture(call, [&](engine::UiSystem& ui, engine::Object& o, std::string& why) {
    return ui.tap(call.world(), o, &why);
  });
}

Step hold(Call& call) {
  // The lambda may capture by reference because gesture() calls it before returning and keeps no
  // copy.
  return gesture(call, [&](engine::UiSystem& ui, engine::Object& o, std::string& why) {
    return ui.hold(call.world(), o, call.number(1), &why);
  });
}

Step drag(Call& call) {
  return gesture(call, [&](engine::UiSystem& ui, engine::Object& o, std::string& why) {
    // SECONDS is read once, at the start; from then on the UI does the timing.
    return ui.drag(call.world(), o, {call.number(1), call.number(2)}, call.number(3), &why);
  });
}

// Where a finger on the widget lands, as fractions of the screen from its top
// left, so a test driving the game from outside (the browser tests) can touch
// it at any screen size.
Step logCentre(Call& call) {
  engine::UiSystem& ui = uiSystem(call);
  std::string why;
  const std::optional<glm::vec2> at = ui.tapPoint(call.world(), call.object(0), &why);
  if (!at) call.fail(why);
  const glm::vec2 screen = glm::vec2(ui.screenSize());
  char line[64];
  std::snprintf(line, sizeof line, " at %.4f %.4f", double(at->x / screen.x), double(at->y / screen.y));
  engine::log::info("centre of " + call.word(0) + line);
  return Step::Done;
}

Step expectText(Call& call) {
  auto* t = call.object(0).getComponentPtr<engine::Text>();
  if (t == nullptr) call.fail("'" + call.word(0) + "' has no Text");
  // An exact comparison, made once: the line does not wait for the text to change. TEXT keeps its
  // spaces because the rest of the line arrives as one word.
  if (t->text() != call.word(1)) call.fail("it reads '" + t->text() + "'");
  return Step::Done;
}

}  // namespace

void addUiCommands(ScriptRunner& r) {
  const auto word = Runner::word;
  const auto number = Runner::number;
  r.addCommand(
      "click",
      {{word("PATH")}, "run the Button's click handlers (active object, interactable button)", click});
  r.addCommand("tap", {{word("PATH")}, "touch the widget's centre and let go, through the UI routing", tap});
  r.addCommand("hold", {{word("PATH"), number("SECONDS")},
                        "touch the widget's centre for SECONDS, then let go",
                        hold,
                        [](const Call& c) { c.requireNonNegative(1); }});
  r.addCommand("drag", {{word("PATH"), number("DX"), number("DY"), number("SECONDS")},
                        "touch the centre, move DX, DY reference pixels (y up) over SECONDS, let go",
                        drag,
                        [](const Call& c) { c.requireNonNegative(3); }});
  r.addCommand("log-centre",
               {{word("PATH")},
                "log where a tap on the widget lands, as fractions of the screen from its top left",
                logCentre});
  r.addCommand("expect-text",
               {{word("PATH"), Runner::rest("TEXT")}, "the object's Text reads TEXT", expectText});
}

}  // namespace app
