/*
 * Reads the memory figure from the WebAssembly heap size or from a scan of the process's status
 * text.
 */
#include "platform/host/Memory.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/heap.h>
#else
#include <fstream>
#include <string>
#endif

namespace host {

long residentMemoryKib() {
#ifdef __EMSCRIPTEN__
  return static_cast<long>(emscripten_get_heap_size() / 1024);
#else
  std::ifstream in("/proc/self/status");
  // stol skips the blanks before the number and stops at the unit behind it.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
#endif
}

}  // namespace host
