#pragma once
// The process's heap thresholds, set once as it starts: by the game's main,
// and by the benchmark program's main (bench/BenchMain.cpp), so that the frames they
// time use the heap as the game's do.

namespace app {

void useFixedHeapThresholds();

}  // namespace app
