#pragma once
// The game's window and its OpenGL context (3.3 core on the desktop, ES 3.0
// in the browser or when asked for), on SDL. In window mode a
// resizable window with vsync; headless, SDL's offscreen video driver (no
// window shown) and the dummy audio driver, still with a GL context when the
// machine can make one, so frames render and screenshots work.
//
// SDL is started by the constructor and shut down by the destructor: make one
// Window per run, before anything that needs GL, and destroy GL users first.

#include <SDL.h>

#include <filesystem>
#include <glm/glm.hpp>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/InputTranslator.h"
#include "platform/render/FramePacer.h"
#include "platform/render/Gl.h"

namespace engine {
class Input;
}

namespace app {

// No window could be opened (window mode without a display, and the like).
class WindowError : public std::runtime_error {
 public:
  explicit WindowError(const std::string& what) : std::runtime_error(what) {}
};

class Window {
 public:
  struct Options {
    bool headless = false;
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    std::string title = "Bus Parking";
    // Off when the 3D view is drawn off-screen anyway (below render scale 1):
    // the screen's depth buffer would be megabytes never used.
    bool depthBuffer = true;
    // The GL the context is asked to be: the target's, or ES 3.0 on the
    // desktop to try the browser's path (--gles).
    engine::GlProfile glProfile = engine::gl::targetProfile();
    // The window's icon: iconSize x iconSize straight-alpha RGBA, row 0 at the top; empty: none.
    std::vector<std::uint8_t> icon;
    int iconSize = 0;
  };

  // Throws WindowError. Headless, a missing GL context is not an error:
  // hasGl() is false and one log line says the run draws nothing.
  explicit Window(const Options& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool hasGl() const { return m_gl != nullptr; }
  bool headless() const { return m_headless; }
  // The drawable size in pixels (the UI's screen, the GL viewport).
  glm::ivec2 size() const;
  // The size of the screen the window is on (not of the window: a small
  // window on a desktop is no phone), in SDL's display units: pixels on the
  // desktop, CSS pixels in a browser. Zero where SDL does not tell.
  glm::ivec2 screenSize() const;

  struct Events {
    bool quit = false;     // the window was closed (or the process asked to stop)
    bool resized = false;  // size() changed
  };
  // Every pending SDL event into the input; opens game controllers as they come.
  Events poll(engine::Input& input);
  // Full screen at the desktop's resolution, or back to the window (F11).
  // Headless runs stay as they are.
  bool fullscreen() const;
  void setFullscreen(bool on);
  // Shows the frame; the main thread then never runs more than
  // FramePacer::kMaxFramesAhead frames ahead of the driver, in a window and headless.
  // GL errors are looked for after the first frame, every
  // kGlErrorCheckFrames after it and when the window closes (one error line
  // each time there were any): a look costs a round trip to the GPU process
  // in a browser, too much for every frame.
  void swap();
  static constexpr long long kGlErrorCheckFrames = 600;
  const engine::FramePacer& pacer() const { return m_pacer; }

  // A PNG of the frame drawn and not yet swapped. Returns an empty string,
  // or what went wrong.
  std::string screenshot(const std::filesystem::path& file) const;

 private:
  bool m_headless;
  SDL_Window* m_window = nullptr;
  SDL_GLContext m_gl = nullptr;
  std::map<SDL_JoystickID, SDL_GameController*> m_controllers;
  InputTranslator m_translator;
  engine::FramePacer m_pacer;
  long long m_swaps = 0;
  long long m_checkedSwaps = 0;

  void checkGlErrors();
};

}  // namespace app
