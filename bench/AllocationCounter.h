#pragma once
// Heap allocations made by this benchmark program so far. The counter replaces
// the global operator new, so every benchmark pays one atomic increment per
// allocation.

namespace bench {
long long allocationCount();
}
