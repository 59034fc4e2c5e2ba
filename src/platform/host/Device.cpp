#include "platform/host/Device.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#ifdef __EMSCRIPTEN__
// noopener: the new tab gets no handle on the game's page, and the game's
// page none on it.
EM_JS(void, busgame_open_tab, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });

// The debug-renderer extension's names of the GPU into out (size bytes with
// the closing zero), "" where the browser withholds them. which: 0 the
// renderer, 1 the vendor.
// clang-format off
EM_JS(void, busgame_unmasked_gpu, (int which, char* out, int size), {
  var gl = (typeof GL == "object" && GL.currentContext) ? GL.currentContext.GLctx : null;
  var info = gl ? gl.getExtension("WEBGL_debug_renderer_info") : null;
  var name = info ? gl.getParameter(which ? info.UNMASKED_VENDOR_WEBGL : info.UNMASKED_RENDERER_WEBGL) : "";
  stringToUTF8(String(name || ""), out, size);
});
// clang-format on
#endif

namespace host {

void openLink(const std::string& url) {
#ifdef __EMSCRIPTEN__
  busgame_open_tab(url.c_str());
#else
  SDL_OpenURL(url.c_str());
#endif
}

GpuNames unmaskedGpuNames() {
#ifdef __EMSCRIPTEN__
  GpuNames names;
  for (int which = 0; which < 2; ++which) {
    char text[256] = {};
    busgame_unmasked_gpu(which, text, static_cast<int>(sizeof text));
    (which == 0 ? names.renderer : names.vendor) = text;
  }
  return names;
#else
  return {};
#endif
}

void pushBackKey() {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    e.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&e);
  }
}

}  // namespace host

#ifdef __EMSCRIPTEN__
EMSCRIPTEN_KEEPALIVE
#endif
extern "C" void busgame_back() { host::pushBackKey(); }
