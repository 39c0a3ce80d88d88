#include "bench/support/AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> allocations{0};
std::atomic<uint64_t> bytesInUse{0};
std::atomic<uint64_t> peak{0};
}  // namespace

// Kept out of line so that the compiler does not pair an inlined malloc with a
// library delete and warn.
[[gnu::noinline]] void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    const uint64_t inUse =
        bytesInUse.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    uint64_t highest = peak.load(std::memory_order_relaxed);
    while (inUse > highest && !peak.compare_exchange_weak(highest, inUse, std::memory_order_relaxed)) {
    }
    return p;
  }
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (p) bytesInUse.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}

namespace halvane::bench {

uint64_t AllocationCount() {
  return allocations.load(std::memory_order_relaxed);
}

uint64_t HeapBytesInUse() {
  return bytesInUse.load(std::memory_order_relaxed);
}

uint64_t HeapPeak() {
  return peak.load(std::memory_order_relaxed);
}

void ResetHeapPeak() {
  peak.store(bytesInUse.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

}  // namespace halvane::bench
