#pragma once
// The one loop that drives the game's frames, and the only code that knows
// who paces them.
//
// Desktop: a plain loop on the main thread. The frame's own buffer swap
// (vsync, FramePacer) paces it; a frame that says Idle (nothing stepped: the
// debug pause) is followed by a 16 ms sleep. When a frame says Done the frames
// are destroyed (their clean-up: stores and the log file closed) and
// runMainLoop returns the exit status.
//
// Browser: the browser calls one frame per animation frame
// (emscripten_set_main_loop_arg, fps 0), so nothing may block and nothing
// sleeps. A hidden tab gets no frames, and the first frame after it shows
// calls resumed() first, so game time does not jump over the hidden time.
// runMainLoop never returns there: its caller's stack is gone, and no code
// after it runs. When a frame says Done the frames are destroyed and the
// runtime exits with that status, which the page reads in `Module.onExit`.

#include <memory>

namespace host {

// What one frame tells the loop.
struct FrameEnd {
  enum class Kind { Next, Idle, Done };
  Kind kind = Kind::Next;
  int status = 0;  // Done only: the run's exit status

  static FrameEnd next() { return {}; }
  static FrameEnd idle() { return {Kind::Idle, 0}; }
  static FrameEnd done(int status) { return {Kind::Done, status}; }
};

class Frames {
 public:
  virtual ~Frames() = default;
  // One whole frame: events, step, render, present, and the checks that end
  // the run. Done ends it; nothing more is asked of the frames after that.
  virtual FrameEnd frame() = 0;
  // Frames come again after a pause the loop made (a hidden browser tab):
  // a clock kept between frames starts afresh here.
  virtual void resumed() {}
};

// Runs `frames` until one says Done, then destroys them. Desktop: returns
// the status (main hands it to endRun). Browser: ends the run there with
// endRun, and does not return (see above).
int runMainLoop(std::unique_ptr<Frames> frames);

// The end of a run that stops before or without the loop (bad command line,
// --help): desktop, gives `status` back for main to return; browser, exits
// the runtime with it (the page's Module.onExit).
int endRun(int status);

}  // namespace host
