#include "script/ScriptStack.h"

#include <pthread.h>
#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define HALVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALVANE_ASAN 1
#endif
#endif
#ifdef HALVANE_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace halvane {

namespace {

// What stays free below the low mark for the code beneath a recursion step. A frame that the message pass
// draws goes through the GL driver, which may compile a shader on this stack.
constexpr size_t kReserve = size_t{4} << 20;
// A segment: its reserve and 12 MiB of recursion. Its pages are taken from the system as they are touched.
constexpr size_t kSegmentSize = size_t{16} << 20;
constexpr size_t kGuardSize = size_t{64} << 10;  // unmapped below each segment: an overflow faults at once
constexpr size_t kKeptSegments = 2;              // free segments kept for the next deep recursion

// A thread whose stack size reads as unlimited is taken to have the usual 8 MiB below its current frame.
constexpr size_t kLargestBelievableStack = size_t{1} << 30;
constexpr size_t kAssumedStack = size_t{8} << 20;

struct TSegment {
  char* Base = nullptr;  // the guard's start; the usable stack follows it
  size_t Size = 0;
};

class TSegmentPool {
 public:
  ~TSegmentPool() {
    for (const TSegment& segment : free_) munmap(segment.Base, segment.Size);
  }

  TSegment Take() {
    if (!free_.empty()) {
      const TSegment segment = free_.back();
      free_.pop_back();
      return segment;
    }
    const size_t size = kGuardSize + kSegmentSize;
    void* base =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    mprotect(base, kGuardSize, PROT_NONE);
    return {static_cast<char*>(base), size};
  }

  void Give(const TSegment& segment) {
    if (free_.size() < kKeptSegments) {
      free_.push_back(segment);
    } else {
      munmap(segment.Base, segment.Size);
    }
  }

 private:
  std::vector<TSegment> free_;
};

thread_local TSegmentPool pool;

// One call on a segment: the work and what it threw.
struct TCallOnSegment {
  const std::function<void()>* Work;
  std::exception_ptr Failure;
#ifdef HALVANE_ASAN
  const void* CallerBottom = nullptr;
  size_t CallerSize = 0;
#endif
};

// Runs on the segment. Nothing may leave it by an exception: no unwinding crosses the switch.
void SegmentEntry(void* argument) {
  TCallOnSegment& call = *static_cast<TCallOnSegment*>(argument);
#ifdef HALVANE_ASAN
  __sanitizer_finish_switch_fiber(nullptr, &call.CallerBottom, &call.CallerSize);
#endif
  try {
    (*call.Work)();
  } catch (...) {
    call.Failure = std::current_exception();
  }
#ifdef HALVANE_ASAN
  // Null: this stack is never resumed, so the sanitizer drops what it kept for its frames.
  __sanitizer_start_switch_fiber(nullptr, call.CallerBottom, call.CallerSize);
#endif
}

// Calls entry(argument) with the stack pointer at `top` (16-byte aligned) and puts it back afterwards. The
// registers a call may change are given as changed; the old stack pointer waits in a callee-saved register.
void CallOnStack(void (*entry)(void*), void* argument, void* top) {
#if defined(__x86_64__)
  asm volatile(
      "mov %%rsp, %%rbx\n\t"
      "mov %[top], %%rsp\n\t"
      "call *%[entry]\n\t"
      "mov %%rbx, %%rsp"
      : "+D"(argument)
      : [entry] "r"(entry), [top] "r"(top)
      : "rax", "rbx", "rcx", "rdx", "rsi", "r8", "r9", "r10", "r11", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4",
        "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "st",
        "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)", "memory", "cc");
#elif defined(__aarch64__)
  register void* x0 asm("x0") = argument;
  asm volatile(
      "mov x19, sp\n\t"
      "mov sp, %[top]\n\t"
      "blr %[entry]\n\t"
      "mov sp, x19"
      : "+r"(x0)
      : [entry] "r"(entry), [top] "r"(top)
      : "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9", "x10", "x11", "x12", "x13", "x14", "x15", "x16",
        "x17", "x18", "x19", "x30", "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9", "v10", "v11",
        "v12", "v13", "v14", "v15", "v16", "v17", "v18", "v19", "v20", "v21", "v22", "v23", "v24", "v25",
        "v26", "v27", "v28", "v29", "v30", "v31", "memory", "cc");
#else
  // No switch written for this processor: the work runs on the current stack, as deep as that allows.
  (void)top;
  entry(argument);
#endif
}

uintptr_t ThreadStackLowMark(uintptr_t here) {
  uintptr_t bottom = here > kAssumedStack ? here - kAssumedStack : 0;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* address = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &address, &size) == 0 && size <= kLargestBelievableStack) {
      bottom = reinterpret_cast<uintptr_t>(address);
    }
    pthread_attr_destroy(&attr);
  }
  return bottom + kReserve;
}

}  // namespace

namespace detail {

constinit thread_local uintptr_t stackLowMark = UINTPTR_MAX;

bool StackIsLowSlow(uintptr_t here) {
  // Found out on the thread's own stack: a segment is only entered once the thread's mark is known.
  static thread_local bool known = false;
  if (!known) {
    known = true;
    stackLowMark = ThreadStackLowMark(here);
  }
  return here < stackLowMark;
}

void RunOnFreshStack(const std::function<void()>& work) {
  StackIsLowSlow(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
  const TSegment segment = pool.Take();
  char* const bottom = segment.Base + kGuardSize;
  const size_t size = segment.Size - kGuardSize;
  TCallOnSegment call{&work, nullptr};
  const uintptr_t savedLowMark = stackLowMark;
  stackLowMark = reinterpret_cast<uintptr_t>(bottom) + kReserve;
#ifdef HALVANE_ASAN
  void* fakeStack = nullptr;
  __sanitizer_start_switch_fiber(&fakeStack, bottom, size);
#endif
  CallOnStack(SegmentEntry, &call, bottom + size);
#ifdef HALVANE_ASAN
  __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#endif
  stackLowMark = savedLowMark;
  pool.Give(segment);
  if (call.Failure) std::rethrow_exception(call.Failure);
}

}  // namespace detail

}  // namespace halvane
