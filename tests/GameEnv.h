#pragma once
// The environment a test gives the game it starts: the cache, settings, log
// and (default) data folders all inside the test's own folder, so a test
// never writes into the real home and two tests never share a cache.

#include <filesystem>
#include <string>

namespace testtmp {

// "XDG_CACHE_HOME='<dir>/cache' ... " for the front of a shell command.
inline std::string gameEnv(const std::filesystem::path& dir) {
  std::string env;
  for (const char* kind : {"CACHE", "CONFIG", "STATE", "DATA"}) {
    std::string lower = kind;
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    env += std::string("XDG_") + kind + "_HOME='" + (dir / lower).string() + "' ";
  }
  return env;
}

}  // namespace testtmp
