#include "app/App.h"
#include "app/HeapPolicy.h"
#include "platform/host/MainLoop.h"

int main(int argc, char** argv) {
  app::useFixedHeapThresholds();
  // A run that ends before its frames (bad command line, --help) tells the
  // page too on the browser; one that reaches the loop ends there.
  return host::endRun(app::run(argc, argv));
}
