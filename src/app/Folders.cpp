#include "app/Folders.h"

#include <cstdlib>
#include <string>

namespace app {

std::filesystem::path Folders::xdg(const char* variable, std::string_view underHome, std::string_view kind) {
  // A relative value is ignored, as the XDG rules ask: it would move with the
  // working folder.
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return std::filesystem::path(value) / "busgame";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::filesystem::path(home) / underHome / "busgame";
  return std::filesystem::current_path() / ("busgame-" + std::string(kind));
}

Folders Folders::forThisPlatform() {
#ifdef __EMSCRIPTEN__
  return browser();
#else
  return fromEnvironment();
#endif
}

Folders Folders::browser() {
  // The saves sit at the top of the kept mount (where the page looks for them).
  const std::filesystem::path kept(kBrowserKept), temporary(kBrowserTemporary);
  Folders f;
  f.data = kept / "busgame";
  f.config = kept / "config" / "busgame";
  f.cache = temporary / "cache" / "busgame";
  f.state = temporary / "state" / "busgame";
  return f;
}

Folders Folders::fromEnvironment() {
  Folders f;
  f.data = xdg("XDG_DATA_HOME", ".local/share", "data");
  f.cache = xdg("XDG_CACHE_HOME", ".cache", "cache");
  f.config = xdg("XDG_CONFIG_HOME", ".config", "config");
  f.state = xdg("XDG_STATE_HOME", ".local/state", "state");
  return f;
}

}  // namespace app
