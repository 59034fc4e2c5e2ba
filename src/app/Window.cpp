/*
 * Opens an SDL window with an OpenGL context, feeds SDL's events to the game's input, and presents
 * the frames drawn. The constructor decides how the run goes: in window mode any failure throws,
 * while a headless run may go on with a null m_gl. The methods that touch GL test m_gl first and
 * do without it. poll() takes in events and keeps the viewport in step with the window, and swap()
 * ends a frame and counts it, the count that the GL error reports name.
 */
#include "app/Window.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/render/Gl.h"
#include "platform/render/ImageFile.h"

namespace app {
// Once SDL has started, SDL_Quit comes before each throw here, because the destructor does not run
// for an object whose constructor threw.
Window::Window(const Options& options) : m_headless(options.headless) {
  // Hints must be set before SDL starts its video and audio drivers.
  if (m_headless) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  }
  // Touch and mouse stay separate: SDL can otherwise make up mouse events from touches and touches
  // from the mouse, and one press would arrive twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  Uint32 systems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | (m_headless ? 0u : SDL_INIT_GAMECONTROLLER);
  if (SDL_Init(systems) != 0) throw WindowError(std::string("cannot start SDL video: ") + SDL_GetError());
  std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  // A driver picked through the environment variable is deliberate, so only a fallback that SDL
  // chose by itself is refused.
  if (!m_headless && (driver == "offscreen" || driver == "dummy") &&
      std::getenv("SDL_VIDEODRIVER") == nullptr) {
    // SDL falls back to an invisible window when there is no display; a
    // player would see nothing, so say so instead of running unseen.
    SDL_Quit();
    throw WindowError("cannot open a window: no display was found");
  }

  // This comes before SDL_CreateWindow, since SDL reads the GL attributes when it makes an OpenGL
  // window.
  engine::gl::askForContext(options.glProfile, options.depthBuffer);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (m_headless) {
    flags |= SDL_WINDOW_HIDDEN;
  } else {
    flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              options.width, options.height, flags);
  if (m_window == nullptr && m_headless) {
    // Some offscreen setups cannot offer GL at all; a plain window still runs the game.
    m_window =
        SDL_CreateWindow(options.title.c_str(), 0, 0, options.width, options.height, SDL_WINDOW_HIDDEN);
  }
  if (m_window == nullptr) {
    // The text is copied first because SDL owns the buffer behind SDL_GetError and SDL_Quit tears
    // its state down.
    std::string why = SDL_GetError();
    SDL_Quit();
    throw WindowError("cannot open a window: " + why);
  }
  // The length must match before SDL is given the bare pointer: a 64 x 64 icon needs 64 * 64 * 4 =
  // 16384 bytes. With any other length the window keeps its default icon.
  if (!options.icon.empty() &&
      options.icon.size() == std::size_t(options.iconSize) * std::size_t(options.iconSize) * 4) {
    // SDL copies the pixels; the surface only lends them.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(options.icon.data()),
                                                           options.iconSize, options.iconSize, 32,
                                                           options.iconSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
      SDL_SetWindowIcon(m_window, icon);
      SDL_FreeSurface(icon);
    }
  }
  std::string why;
  // The plain fallback window lacks the OPENGL flag, so m_gl stays null and the run continues as
  // one without a context.
  if ((SDL_GetWindowFlags(m_window) & SDL_WINDOW_OPENGL) != 0) m_gl = SDL_GL_CreateContext(m_window);
  if (m_gl == nullptr) {
    why = std::string("cannot make an ") + engine::gl::profileName(options.glProfile) +
          " context: " + SDL_GetError();
  } else {
    SDL_GL_MakeCurrent(m_window, m_gl);
    // An empty string means success. On failure the context is deleted and set to null, so the
    // single test below covers both a context that was not made and one that cannot be used.
    why = engine::gl::load();
    if (!why.empty()) {
      SDL_GL_DeleteContext(m_gl);
      m_gl = nullptr;
    }
  }
  if (m_gl == nullptr) {
    if (!m_headless) {
      SDL_DestroyWindow(m_window);
      SDL_Quit();
      throw WindowError(why);
    }
    engine::log::warning("headless run without an OpenGL context (" + why + "): nothing is drawn");
    return;
  }
  // vsync paces the window; headless runs go as fast as they can.
  SDL_GL_SetSwapInterval(m_headless ? 0 : 1);
  glm::ivec2 s = size();
  glViewport(0, 0, s.x, s.y);
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  engine::log::info("video: " + driver + ", " + std::to_string(s.x) + "x" + std::to_string(s.y) + ", " +
                    engine::gl::profileName(engine::gl::profile()) + " (" + (version ? version : "?") +
                    ") on " + (renderer ? renderer : "?"));
}

// The order matters: the GL error check and the pacer's drain come while the context still exists,
// the context goes before its window, and SDL_Quit comes last because the calls above it need SDL
// running.
Window::~Window() {
  if (m_gl != nullptr) {
    checkGlErrors();
    m_pacer.drain();
  }
  for (auto& [id, c] : m_controllers) SDL_GameControllerClose(c);
  if (m_gl != nullptr) SDL_GL_DeleteContext(m_gl);
  if (m_window != nullptr) SDL_DestroyWindow(m_window);
  SDL_Quit();
}

// With a context this is in framebuffer pixels, which can differ from window units on a
// high-density display. Without one, the window's own size stands in.
glm::ivec2 Window::size() const {
  int w = 0, h = 0;
  if (m_gl != nullptr)
    SDL_GL_GetDrawableSize(m_window, &w, &h);
  else
    SDL_GetWindowSize(m_window, &w, &h);
  return {w, h};
}

bool Window::fullscreen() const {
  if (m_window == nullptr) return false;
  // none
  return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Window::setFullscreen(bool on) {
  if (m_headless || m_window == nullptr) return;
  if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    engine::log::warning(std::string("could not ") + (on ? "enter" : "leave") +
                         " full screen: " + SDL_GetError());
}

glm::ivec2 Window::screenSize() const {
  SDL_DisplayMode mode{};
  // SDL returns a negative index on failure, which becomes 0, the first display.
  const int display = m_window != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(m_window)) : 0;
  if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return {0, 0};
  return {std::max(0, mode.w), std::max(0, mode.h)};
}

Window::Events Window::poll(engine::Input& input) {
  Events out;
  int w = 0, h = 0;
  // The window size goes with each event to the translator. It is read again on a size change, so
  // later events in the same batch are handled with the new size.
  SDL_GetWindowSize(m_window, &w, &h);
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT:
        out.quit = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          SDL_GetWindowSize(m_window, &w, &h);
          out.resized = true;
        }
        break;
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
          // Keyed by instance ID because "which" is a device index when a controller is added but
          // an instance ID when it is removed.
          m_controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
          engine::log::info(std::string("game controller connected: ") + SDL_GameControllerName(c));
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = m_controllers.find(e.cdevice.which);
        if (it != m_controllers.end()) {
          SDL_GameControllerClose(it->second);
          m_controllers.erase(it);
          // A pulled controller must not leave the gas held.
          m_translator.releaseController(input);
        }
        break;
      }
      default:
        m_translator.handle(e, input, {w, h});
        break;
    }
  }
  // Done once after the queue is empty, however many size changes it held.
  if (out.resized && m_gl != nullptr) {
    glm::ivec2 s = size();
    glViewport(0, 0, s.x, s.y);
  }
  return out;
}

void Window::swap() {
  if (m_gl == nullptr) return;
  SDL_GL_SwapWindow(m_window);
  m_pacer.frameSubmitted();
  ++m_swaps;
  // This looks after swaps 1, 600, 1200 and so on.
  if (m_swaps == 1 || m_swaps % kGlErrorCheckFrames == 0) checkGlErrors();
}

// Names the frames since the last look: "in frames 1 to 1" after the first swap, "in frames 2 to
// 600" at the next look. Closing straight after that gives "after frame 600", as no new frame was
// swapped.
void Window::checkGlErrors() {
  const std::string frames = m_swaps > m_checkedSwaps ? "in frames " + std::to_string(m_checkedSwaps + 1) +
                                                            " to " + std::to_string(m_swaps)
                                                      : "after frame " + std::to_string(m_swaps);
  engine::gl::reportErrors(frames);
  m_checkedSwaps = m_swaps;
}

// Must run before swap(), since the back buffer's contents are undefined once it has been
// presented.
std::string Window::screenshot(const std::filesystem::path& file) const {
  if (m_gl == nullptr) return "no OpenGL context in this run, so nothing is drawn";
  glm::ivec2 s = size();
  engine::PixelImage image;
  image.width = s.x;
  image.height = s.y;
  image.rgba.resize(static_cast<std::size_t>(s.x) * static_cast<std::size_t>(s.y) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, s.x, s.y, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  // Screenshots show what the player sees: no see-through pixels.
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  // An error in making the directory is not reported here; it shows up as a failed write below.
  if (file.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  if (!engine::ImageFile::writePng(file, image)) return "cannot write " + file.string();
  return {};
}

}  // namespace app
