// The flat code of one subtree, as the parts of the fast path share it: ScriptFlatCode.cpp makes and
// computes it, ScriptFlatBlocks.cpp runs it for the statements and conditions of its blocks.
#pragma once

#include <cstdint>
#include <memory>

#include "script/ScriptHost.h"
#include "script/ScriptTypes.h"

namespace halvane {

class TFlatBlock;
class TFuncExpr;
class Variant;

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
  void Deliver(const TSlot& out, Variant& result) const;

  // The code of a block or loop: its flat block, which runs in place of the node's Execute.
  explicit TFlatCode(std::unique_ptr<TFlatBlock> block);
  ~TFlatCode();
  const TFlatBlock* Block() const { return block_.get(); }

 private:
  TFlatCode() = default;
  static std::unique_ptr<TFlatCode> FromNodes(const TNode* nodes, size_t count, int resultFlag);

  std::unique_ptr<TNode[]> nodes_;  // every node after the ones it reads
  const TNode* root_ = nullptr;
  TFn rootFn_ = nullptr;
  int resultFlag_ = VOID;
  std::unique_ptr<TFlatBlock> block_;
};

// Whether flat code run as a step stands for its calls alone, without a stop test or message pass of its own:
// under a host not looked at at every call, while no stop is requested.
inline bool FlatStepsRunAlone() {
  return !detail::scriptHostLooks.registriesStopping && !ScriptHostLookedAtEveryCall();
}

// Whether the next stop test only counts, without looking at the host or the registries.
inline bool StopTestsLeftBeforeLook() {
  return detail::scriptHostLooks.stopTestsLeft > 1;
}

}  // namespace halvane
