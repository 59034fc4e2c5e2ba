// The sync of each target behind engine::Durability. The desktop has none: its stores' writes are on the
// disk when they return. In the browser build the data folder is a mount kept in IndexedDB, made ready by
// web/saves.js before main() runs (this tab made the owner of the saves, the folder filled from
// storage); a sync is one FS.syncfs(false) there, and its end comes back through
// busgame_saves_finished().

#include "platform/engine/Durability.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

// 0 when the saves can be kept, else 1 with the reason written into `reason`; from now on the page may ask
// this side to sync, to flush and to release.
EM_JS(int, busgame_saves_ready, (char* reason, int size), {
  const saves = Module['busgameSaves'];
  if (!saves) {
    stringToUTF8("the page has no storage for them (web/saves.js is not in the build)", reason, size);
    return 1;
  }
  saves.ready = true;
  if (saves.available) return 0;
  stringToUTF8(saves.reason, reason, size);
  return 1;
});
EM_JS(void, busgame_saves_start, (), { Module['busgameSaves'].sync(); });
EM_JS(void, busgame_saves_released, (), { Module['busgameSaves'].handOver(); });
EM_JS(void, busgame_saves_error, (char* error, int size),
      { stringToUTF8(Module['busgameSaves'].error || "no reason given", error, size); });

namespace {

class BrowserSync final : public engine::Durability::Sync {
 public:
  void start() override { busgame_saves_start(); }
  void released() override { busgame_saves_released(); }
};

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void busgame_saves_finished(int ok) {
  char error[256] = {};
  if (ok == 0) busgame_saves_error(error, sizeof error);
  engine::Durability::finished(ok != 0, error);
}
EMSCRIPTEN_KEEPALIVE void busgame_saves_flush() { engine::Durability::flush(); }
EMSCRIPTEN_KEEPALIVE void busgame_saves_release() { engine::Durability::release(); }
// Doubles: a JavaScript number holds every count a game reaches exactly.
EMSCRIPTEN_KEEPALIVE double busgame_saves_writes() {
  return static_cast<double>(engine::Durability::writes());
}
EMSCRIPTEN_KEEPALIVE double busgame_saves_persisted() {
  return static_cast<double>(engine::Durability::persistedWrites());
}
EMSCRIPTEN_KEEPALIVE int busgame_saves_syncing() { return engine::Durability::syncing() ? 1 : 0; }

}  // extern "C"

void engine::Durability::usePlatformSync() {
  static BrowserSync sync;
  setSync(&sync);
  char reason[256] = {};
  if (busgame_saves_ready(reason, sizeof reason) != 0) unavailable(reason);
}

#else

void engine::Durability::usePlatformSync() { setSync(nullptr); }

#endif
