// Recursion as deep as a script makes it, without overflowing the thread's stack. Compiling, evaluating and
// freeing a script's tree recurse once per level of the tree, and a flat chain of operators (a + b + ... + z
// groups to the right) makes a tree as deep as the chain is long. The places that recurse ask StackIsLow;
// when it says so, they go on through WithFreshStack, which runs the rest of that recursion on a stack
// segment of its own and comes back with its result or its exception. Used by the compiler and the call
// nodes.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace halvane {

namespace detail {
// Below this address the current stack (the thread's own, or a segment) has too little left for the code
// that may run beneath a recursion step: a host command, a message pass, a frame the message pass draws.
// Unknown (the highest address) until the thread's first check finds it out.
extern constinit thread_local uintptr_t stackLowMark;
bool StackIsLowSlow(uintptr_t here);
void RunOnFreshStack(const std::function<void()>& work);
}  // namespace detail

// Whether the caller should go on through WithFreshStack. One compare once the thread's stack is known.
[[gnu::always_inline]] inline bool StackIsLow() {
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return here < detail::stackLowMark && detail::StackIsLowSlow(here);
}

// Runs `work` on a fresh stack segment and hands back what it returns; what it throws is thrown here.
// Segments are kept for reuse, so a loop that goes deep again takes no new memory.
template <class Work>
auto WithFreshStack(Work&& work) -> std::invoke_result_t<Work&> {
  using TResult = std::invoke_result_t<Work&>;
  if constexpr (std::is_void_v<TResult>) {
    detail::RunOnFreshStack([&] { work(); });
  } else {
    std::optional<TResult> result;
    detail::RunOnFreshStack([&] { result.emplace(work()); });
    return std::move(*result);
  }
}

}  // namespace halvane
