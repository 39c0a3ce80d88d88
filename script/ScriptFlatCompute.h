// The flat code of one subtree, as the parts of the fast path share it: ScriptFlatCode.cpp makes and
// computes it, ScriptFlatBlocks.cpp runs it for the statements and conditions of its blocks, and the
// boundary's header runs it inline for the call node.
#pragma once

#include <cstdint>
#include <memory>

#include "script/ScriptHost.h"
#include "script/ScriptTypes.h"
#include "script/ScriptVariant.h"

namespace halvane {

class TFlatBlock;
class TFuncExpr;

// A value the code works on, of the kind the code knows it to have.
union TSlot {
  std::int32_t Integer;
  double Float;
  bool Boolean;
};

struct TNode;  // one call, element or assignment of the subtree
using TFn = bool (*)(const TNode& node, TSlot& out);

// The nodes of a subtree, each after the nodes it reads; the last is the root.
class TFlatCode {
 public:
  // The code for `root` and its subtree as their sites have matched; null when the subtree holds anything
  // else (another function, a String, a value not yet defined, a site not yet matched or without a direct
  // call).
  static std::unique_ptr<TFlatCode> Build(TFuncExpr& root);
  // The same code again, for a flat block that runs it in place of its node's.
  std::unique_ptr<TFlatCode> Clone() const;

  // The computation alone, with the value (none for an assignment) in `out` as the kind ResultFlag names;
  // false when a guard fails, which includes every case in which a call would raise an error or allocate.
  bool Compute(TSlot& out) const { return rootFn_(*root_, out); }
  int ResultFlag() const { return resultFlag_; }  // INTEGER, FLOAT or BOOLEAN; VOID for an assignment
  // The value computed into `out`, as a Variant.
  void Deliver(const TSlot& out, Variant& result) const {
    if (resultFlag_ == INTEGER) {
      result = Variant(out.Integer);
    } else if (resultFlag_ == FLOAT) {
      result = Variant(out.Float);
    } else if (resultFlag_ == BOOLEAN) {
      result = Variant(out.Boolean);
    } else {
      result.Clear();
    }
  }
  // The code as one step in place of `call` (the subtree's root) and the calls below it, counted as those
  // calls towards the host's next look. Where they do not reach it, that is the code alone; where they do,
  // RunLooking makes their stop test before the code, raising the stop at `call` as the first of them would,
  // and their message pass after it. False, with nothing changed, when a guard fails and the calls must run.
  bool RunAsStep(const TFuncExpr& call, TSlot& out) const {
    if (!detail::CountCalls(stopTests_, calls_)) return RunLooking(call, out);
    if (Compute(out)) return true;
    detail::UncountCalls(stopTests_, calls_);  // the calls run instead, and count themselves
    return false;
  }

  // Compute as its root node's function on its root node, for a caller that keeps them at hand.
  TFn RootFn() const { return rootFn_; }
  const TNode* Root() const { return root_; }
  // How many stop tests and message passes the calls the code stands for make.
  int32_t StopTests() const { return stopTests_; }
  int32_t Calls() const { return calls_; }

  // The code of a block or loop: its flat block, which runs in place of the node's Execute.
  explicit TFlatCode(std::unique_ptr<TFlatBlock> block);
  ~TFlatCode();
  const TFlatBlock* Block() const { return block_.get(); }

 private:
  TFlatCode() = default;
  static std::unique_ptr<TFlatCode> FromNodes(const TNode* nodes, size_t count, int resultFlag,
                                              int32_t stopTests, int32_t calls);
  [[gnu::noinline]] bool RunLooking(const TFuncExpr& call, TSlot& out) const;

  std::unique_ptr<TNode[]> nodes_;  // every node after the ones it reads
  const TNode* root_ = nullptr;
  TFn rootFn_ = nullptr;
  int resultFlag_ = VOID;
  // How many calls the code stands for (its operators and its assignment), and how many stop tests they and
  // the array elements it reads would make.
  int32_t calls_ = 0;
  int32_t stopTests_ = 0;
  std::unique_ptr<TFlatBlock> block_;
};

}  // namespace halvane
