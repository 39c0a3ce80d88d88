// The memory of one compiled tree's nodes: taken in turn from large blocks and given back as a whole once
// the tree is gone, so that a node costs its own size, without an allocator's header or rounding. A node
// made here is still freed by delete, which runs its destructor (what it owns, such as a call site, a long
// argument list or a string's block, is freed then) and leaves its memory to the arena.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "script/ScriptExpressions.h"

namespace halvane {

class TNodeArena {
 public:
  TNodeArena() = default;
  ~TNodeArena() { Release(); }
  TNodeArena(const TNodeArena&) = delete;
  TNodeArena& operator=(const TNodeArena&) = delete;

  template <class T, class... Args>
  std::unique_ptr<T> Make(Args&&... args) {
    static_assert(std::is_base_of_v<TExpr, T> && alignof(T) <= kAlignment);
    // Under AddressSanitizer every node has a block of its own, so that a read past a node or of a freed
    // one is caught as it is for any other object.
    if constexpr (kNodesOnTheHeap) {
      return std::make_unique<T>(std::forward<Args>(args)...);
    } else {
      T* node = new (Allocate(sizeof(T))) T(std::forward<Args>(args)...);
      node->inArena_ = true;
      return std::unique_ptr<T>(node);
    }
  }

  // Frees every block. No node made here may be left: the tree is freed first.
  void Release();

 private:
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kNodesOnTheHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  static constexpr bool kNodesOnTheHeap = true;
#else
  static constexpr bool kNodesOnTheHeap = false;
#endif
#else
  static constexpr bool kNodesOnTheHeap = false;
#endif

  static constexpr size_t kAlignment = alignof(void*);

  struct TBlock {
    TBlock* previous;
  };

  void* Allocate(size_t size) {
    size = (size + kAlignment - 1) & ~(kAlignment - 1);
    if (size > static_cast<size_t>(end_ - next_)) AddBlock(size);
    void* place = next_;
    next_ += size;
    return place;
  }
  // Starts a block with room for at least `size` bytes, each twice the last up to a limit, so that a short
  // text takes little and a long one few blocks.
  void AddBlock(size_t size);

  TBlock* last_ = nullptr;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
  size_t blockSize_ = 0;
};

}  // namespace halvane
