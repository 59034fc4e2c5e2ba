#include "app/SafeArea.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define BUSGAME_EXPORTED EMSCRIPTEN_KEEPALIVE
#else
#define BUSGAME_EXPORTED
#endif

namespace app {
namespace {
// Set on the main thread only: the command line at start, the page's script
// between frames.
engine::UiInsets g_insets;
}  // namespace

engine::UiInsets safeAreaInsets() { return g_insets; }
void setSafeAreaInsets(const engine::UiInsets& insets) { g_insets = insets; }

}  // namespace app

extern "C" BUSGAME_EXPORTED void busgame_set_safe_area(float left, float top, float right, float bottom) {
  app::setSafeAreaInsets({left, top, right, bottom});
}
