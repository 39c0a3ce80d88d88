#include "bench/support/AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> allocations{0};
std::atomic<bool> countingBytes{false};
std::atomic<int64_t> bytesInUse{0};  // since switched on: less than zero after freeing older blocks
std::atomic<int64_t> peak{0};

void CountBlock(void* p) {
  const auto size = static_cast<int64_t>(malloc_usable_size(p));
  const int64_t inUse = bytesInUse.fetch_add(size, std::memory_order_relaxed) + size;
  int64_t highest = peak.load(std::memory_order_relaxed);
  while (inUse > highest && !peak.compare_exchange_weak(highest, inUse, std::memory_order_relaxed)) {
  }
}
}  // namespace

// Kept out of line so that the compiler does not pair an inlined malloc with a
// library delete and warn.
[[gnu::noinline]] void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    if (countingBytes.load(std::memory_order_relaxed)) CountBlock(p);
    return p;
  }
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (p && countingBytes.load(std::memory_order_relaxed)) {
    bytesInUse.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  }
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}

namespace halvane::bench {

uint64_t AllocationCount() {
  return allocations.load(std::memory_order_relaxed);
}

void CountHeapBytes(bool on) {
  bytesInUse.store(0, std::memory_order_relaxed);
  peak.store(0, std::memory_order_relaxed);
  countingBytes.store(on, std::memory_order_relaxed);
}

int64_t HeapBytesInUse() {
  return bytesInUse.load(std::memory_order_relaxed);
}

int64_t HeapPeak() {
  return peak.load(std::memory_order_relaxed);
}

}  // namespace halvane::bench
