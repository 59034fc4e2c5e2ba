// The benchmark program's main: the game's heap thresholds, so a frame timed
// here grows and gives back the heap as the game's own does, and the game's
// component types and content, registered as app::run registers them.
#include <benchmark/benchmark.h>

#include "app/GameTypes.h"
#include "app/HeapPolicy.h"

int main(int argc, char** argv) {
  app::useFixedHeapThresholds();
  app::registerGame();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
