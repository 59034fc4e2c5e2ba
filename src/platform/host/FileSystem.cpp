/*
 * Answers each question with a fixed value per platform, apart from the desktop's lookup of its
 * own program file.
 */
#include "platform/host/FileSystem.h"

namespace host {

std::filesystem::path executablePath(const char* argv0) {
#ifdef __EMSCRIPTEN__
  (void)argv0;
  return "/busgame";
#else
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return p;
  // Reached when the link cannot be read; a failure here lands in ec too.
  return std::filesystem::absolute(argv0 != nullptr ? argv0 : "busgame", ec);
#endif
}

bool filesSharedWithOtherProcesses() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return true;
#endif
}

}  // namespace host
