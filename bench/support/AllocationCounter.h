// Counts the program's heap allocations and the bytes they hold, for the
// benchmarks that show how many a frame, an update or a call makes and how
// much memory a compiled script takes. Linking this library replaces the
// global operator new of the benchmark program.
#pragma once

#include <cstdint>

namespace halvane::bench {

// Allocations through operator new since the program started.
uint64_t AllocationCount();

// Bytes the blocks of operator new in use take (as the allocator sized them), and the most they took since
// the last ResetHeapPeak.
uint64_t HeapBytesInUse();
uint64_t HeapPeak();
void ResetHeapPeak();

}  // namespace halvane::bench
