#pragma once
// Where the game keeps its files, after the XDG base directory rules: each
// folder is $XDG_<KIND>_HOME/busgame when that variable holds an absolute
// path, else ~/<default>/busgame, else (no home) ./busgame-<kind>.
//
//   data    saves (prefs.sqlite3, analytics.sqlite3), F12 screenshots   ~/.local/share
//   cache   generated content: made again when missing                  ~/.cache
//   config  the player's own settings file, layered over the defaults   ~/.config
//   state   the log file and the ones before it                         ~/.local/state
//
// In the browser the folders are fixed, under two mount points: what must
// survive the tab (data, config) under /persist, which the page keeps in
// IndexedDB, and what may go with it (cache, state) under /tmp, in memory.

#include <filesystem>
#include <string_view>

namespace app {

struct Folders {
  std::filesystem::path data, cache, config, state;

  // This build's folders: fromEnvironment() on the desktop, browser() in the browser.
  static Folders forThisPlatform();
  // From the environment (XDG_DATA_HOME, XDG_CACHE_HOME, XDG_CONFIG_HOME,
  // XDG_STATE_HOME, HOME).
  static Folders fromEnvironment();
  // The browser build's fixed folders (the environment is not read).
  static Folders browser();
  static constexpr const char* kBrowserKept = "/persist";
  static constexpr const char* kBrowserTemporary = "/tmp";
  // One of them: variable, the default under $HOME, the last resort's kind.
  static std::filesystem::path xdg(const char* variable, std::string_view underHome, std::string_view kind);

  // The log file inside `state`.
  std::filesystem::path logFile() const { return state / "busgame.log"; }
  // The player's settings file inside `config`.
  std::filesystem::path userSettings() const { return config / "settings.json"; }
};

}  // namespace app
