/*
 * Builds one string on the first call and returns a reference to that same static afterwards. On
 * the desktop a callback walks the program's ELF note segments and copies the descriptor of the
 * GNU build id. Those are raw bytes, not hex text, so the string may hold zeros.
 */
#include "platform/host/BuildIdentity.h"

#ifdef __EMSCRIPTEN__
#include "busgame/Version.h"
#else
#include <elf.h>
#include <link.h>

#include <cstring>
#endif

namespace host {

#ifdef __EMSCRIPTEN__

const std::string& buildIdentity() {
  static const std::string identity =
      std::string("busgame ") + BUSGAME_VERSION + " " + __DATE__ + " " + __TIME__;
  return identity;
}

#else

namespace {

int findBuildId(dl_phdr_info* info, std::size_t, void* out) {
  // The first entry is the program itself: its notes only.
  auto* id = static_cast<std::string*>(out);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& h = info->dlpi_phdr[i];
    if (h.p_type != PT_NOTE) continue;
    const char* p = reinterpret_cast<const char*>(info->dlpi_addr + h.p_vaddr);
    const char* end = p + h.p_memsz;
    while (p + sizeof(ElfW(Nhdr)) <= end) {
      const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
      const char* name = p + sizeof(ElfW(Nhdr));
      // The name and the descriptor are each padded to four bytes: a size of 5 takes up 8, a size
      // of 4 stays 4.
      const char* desc = name + ((note->n_namesz + 3) & ~3u);
      if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
        id->assign(desc, note->n_descsz);
        return 1;
      }
      p = desc + ((note->n_descsz + 3) & ~3u);
    }
  }
  // Nonzero ends dl_iterate_phdr, so the notes of shared libraries are not read.
  return 1;
}

}  // namespace

const std::string& buildIdentity() {
  static const std::string identity = [] {
    std::string id;
    dl_iterate_phdr(findBuildId, &id);
    return id;
  }();
  return identity;
}

#endif

}  // namespace host
