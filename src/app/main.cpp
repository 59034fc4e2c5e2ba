#include <malloc.h>

#include "app/App.h"

int main(int argc, char** argv) {
  // Fixed heap thresholds: glibc otherwise raises its mmap threshold to the
  // largest block freed so far (the UI atlas, a cache file: megabytes),
  // after which blocks of that size come from the heap and their pages stay
  // resident once freed. About 3 MB less resident on the heaviest level.
  mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
  return app::run(argc, argv);
}
