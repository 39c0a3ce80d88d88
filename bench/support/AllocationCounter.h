// Counts the program's heap allocations and the bytes they hold, for the
// benchmarks that show how many a frame, an update or a call makes and how
// much memory a compiled script takes. Linking this library replaces the
// global operator new of the benchmark program.
#pragma once

#include <cstdint>

namespace halvane::bench {

// Allocations through operator new since the program started.
uint64_t AllocationCount();

// While switched on, the bytes the blocks of operator new take (as the allocator sized them) are counted:
// those made less those freed since it was switched on, and the most that difference reached. A block made
// meanwhile must be freed before it is switched off. Off by default, so that timed runs pay nothing for it.
void CountHeapBytes(bool on);
int64_t HeapBytesInUse();
int64_t HeapPeak();

}  // namespace halvane::bench
