// Counts the program's heap allocations, for the benchmarks that show how
// many a frame, an update or a call makes. Linking this library replaces the
// global operator new of the benchmark program.
#pragma once

#include <cstdint>

namespace halvane::bench {

// Allocations through operator new since the program started.
uint64_t AllocationCount();

}  // namespace halvane::bench
