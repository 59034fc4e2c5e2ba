#pragma once
// What the device does differently on each target, below SDL: where an
// outbound link opens, the GPU's own names, and the browser's back gesture.
//
// Desktop: links go to the system's browser (SDL_OpenURL), and SDL's GL
// strings name the GPU. Browser: a link opens a new tab with no hold on the
// game's page (noopener); WebGL's own GL_RENDERER is a fixed mask ("WebKit
// WebGL"), so the page asks for the unmasked names where it may.

#include <string>

namespace host {

// Opens an address the caller has checked (engine::Application::openUrl
// lets only https through).
void openLink(const std::string& url);

struct GpuNames {
  std::string renderer;
  std::string vendor;
};
// The browser's unmasked GPU names; empty on the desktop, and where the
// browser does not tell (the caller then asks GL itself).
GpuNames unmaskedGpuNames();

// The phone's back key as SDL gives it: a press and a release of
// SDL_SCANCODE_AC_BACK, queued for the next poll. The page calls it (as
// busgame_back) when its history entry is popped by the back gesture.
void pushBackKey();

}  // namespace host

extern "C" void busgame_back();
