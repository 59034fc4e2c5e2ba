#include "platform/host/MainLoop.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace host {

#ifdef __EMSCRIPTEN__

namespace {

// The browser build's one run: the loop's caller is gone, so the loop owns it.
struct BrowserRun {
  std::unique_ptr<Frames> frames;
  bool hidden = false;
};
BrowserRun& browserRun() {
  static BrowserRun run;
  return run;
}

bool tabHidden() {
  EmscriptenVisibilityChangeEvent status{};
  return emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.hidden;
}

void browserFrame(void*) {
  BrowserRun& run = browserRun();
  if (!run.frames) return;
  // Browsers stop animation frames in a hidden tab, but a timer-driven one
  // (a page in the background of some browsers) may still call: nothing steps.
  if (tabHidden()) {
    run.hidden = true;
    return;
  }
  if (run.hidden) {
    run.hidden = false;
    run.frames->resumed();
  }
  const FrameEnd end = run.frames->frame();
  if (end.kind != FrameEnd::Kind::Done) return;
  run.frames.reset();
  // The loop is left running: the exit stops the runtime and every later
  // animation frame with it. Cancelled here, the loop would end the runtime
  // a second time as it noticed (Module.onExit called twice).
  endRun(end.status);
}

}  // namespace

int endRun(int status) {
  // Also where the loop is still running (it simulates an infinite loop,
  // which keeps the runtime alive): the status reaches Module.onExit.
  emscripten_force_exit(status);
  return status;
}

int runMainLoop(std::unique_ptr<Frames> frames) {
  browserRun().frames = std::move(frames);
  // fps 0: the browser's animation frames pace the game; simulate the
  // infinite loop, so this call does not return to its caller.
  emscripten_set_main_loop_arg(browserFrame, nullptr, 0, 1);
  return 0;
}

#else

namespace {
constexpr Uint32 kIdleSleepMs = 16;
}

int endRun(int status) { return status; }

int runMainLoop(std::unique_ptr<Frames> frames) {
  while (true) {
    const FrameEnd end = frames->frame();
    if (end.kind == FrameEnd::Kind::Done) {
      frames.reset();
      return end.status;
    }
    if (end.kind == FrameEnd::Kind::Idle) SDL_Delay(kIdleSleepMs);
  }
}

#endif

}  // namespace host
