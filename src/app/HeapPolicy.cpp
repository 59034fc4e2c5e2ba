#include "app/HeapPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace app {

void useFixedHeapThresholds() {
#if defined(__GLIBC__)
  // Fixed heap thresholds: glibc otherwise raises its mmap threshold to the
  // largest block freed so far (a few-megabyte texture or cache file), after
  // which such blocks come from the heap and their pages stay resident once
  // freed. About 3 MB less resident on the heaviest level.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
  // Other allocators (the browser build's) have no such thresholds: nothing to set.
}

}  // namespace app
