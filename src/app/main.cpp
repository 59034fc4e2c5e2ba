/*
 * Sets the heap thresholds before app::run, whose result becomes the exit code.
 */
#include "app/App.h"
#include "app/HeapPolicy.h"

int main(int argc, char** argv) {
  app::useFixedHeapThresholds();
  return app::run(argc, argv);
}
