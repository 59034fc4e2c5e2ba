#pragma once
// How much memory the game's process holds, for the soak scripts' memory
// checks (memory-mark, expect-memory-growth) and the figures.

namespace host {

// KiB, or -1 where the platform does not tell. Desktop: the resident set
// (VmRSS of /proc/self/status). Browser: the size of the WebAssembly memory,
// which grows as the heap needs and never shrinks: what the tab holds for
// the game.
long residentMemoryKib();

}  // namespace host
