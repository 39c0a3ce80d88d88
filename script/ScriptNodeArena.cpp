#include "script/ScriptNodeArena.h"

#include <algorithm>

namespace halvane {

namespace {

constexpr size_t kFirstBlock = size_t{1} << 10;
constexpr size_t kLargestBlock = size_t{1} << 16;

}  // namespace

void TNodeArena::AddBlock(size_t size) {
  blockSize_ = blockSize_ ? std::min(blockSize_ * 2, kLargestBlock) : kFirstBlock;
  const size_t bytes = std::max(blockSize_, sizeof(TBlock) + size);
  auto* block = static_cast<TBlock*>(::operator new(bytes));
  block->previous = last_;
  last_ = block;
  next_ = reinterpret_cast<std::byte*>(block) + sizeof(TBlock);
  end_ = reinterpret_cast<std::byte*>(block) + bytes;
}

void TNodeArena::Release() {
  while (last_) {
    TBlock* previous = last_->previous;
    ::operator delete(last_);
    last_ = previous;
  }
  next_ = end_ = nullptr;
  blockSize_ = 0;
}

}  // namespace halvane
