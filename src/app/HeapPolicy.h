#pragma once
// The process's heap thresholds, set once at the start of main: by the game,
// and by the benchmarks, so that the frames they time use the heap as the
// game's do.

namespace app {

void useFixedHeapThresholds();

}  // namespace app
