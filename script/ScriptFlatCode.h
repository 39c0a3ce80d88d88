// Flat code: a call's subtree of built-in operators over variables, constants and array elements, and an
// assignment of such a subtree, compiled into a tree of small functions on plain Integers, Floats and
// Booleans. A call node runs it in place of its subtree's calls once their sites have matched, and takes the
// calls again as soon as anything differs from what the code was made for. Used by the call nodes.
#pragma once

#include <cstdint>
#include <memory>

#include "script/ScriptVariant.h"

namespace halvane {

class TFuncExpr;

// What a built-in does, for the flat code; None for every other function.
enum class TFlatOp : uint8_t {
  None,
  Negate,
  Add,
  Subtract,
  Multiply,
  Divide,
  Div,
  Mod,
  Greater,
  Less,
  Equal,
  UnEqual,
  GreaterEqual,
  LessEqual,
  Not,
  And,
  Or,
  Xor,
  Set,
};

// The code keeps what every call of the subtree would check as guards: each variable's flags as its call
// sites matched them and the exact kind of its value, an array's shape and an index's bounds. It stands for
// its calls as one step: no code of the host runs while it does. The call node counts it as its calls
// towards the host's next look, and makes their stop test before it and their message pass after it when
// they reach it, so that it starts only while no stop is requested and the application is not terminating.
class TFlatCode {
 public:
  // A value the code works on, of the kind the code knows it to have.
  union TSlot {
    std::int32_t Integer;
    double Float;
    bool Boolean;
  };
  struct TNode;  // one call, element or assignment of the subtree
  using TFn = bool (*)(const TNode& node, TSlot& out);

  // The code for `root` and its subtree as their sites have matched; null when the subtree holds anything
  // else (another function, a String, a value not yet defined, a site not yet matched or without a direct
  // call).
  static std::unique_ptr<TFlatCode> Build(TFuncExpr& root);

  // Computes the subtree's value into `out` as the kind ResultFlag names (nothing for an assignment, which
  // stores its value). False when a guard fails, which includes every case in which a call would raise an
  // error or allocate: then nothing has changed, and the calls themselves must run.
  bool Compute(TSlot& out) const { return rootFn_(*root_, out); }
  // The value computed into `out`, as a Variant; empty for an assignment.
  void Deliver(const TSlot& out, Variant& result) const;
  // How many calls the code stands for (its operators and its assignment), and how many stop tests they and
  // the array elements it reads would make; both as the host's count takes them (detail::CallsCost).
  uint32_t Calls() const { return calls_; }
  uint32_t StopTests() const { return stopTests_; }
  uint64_t LookCost() const { return lookCost_; }
  int ResultFlag() const { return resultFlag_; }  // INTEGER, FLOAT or BOOLEAN; VOID for an assignment

  ~TFlatCode();

 private:
  TFlatCode() = default;

  std::unique_ptr<TNode[]> nodes_;  // every node after the ones it reads
  const TNode* root_ = nullptr;
  TFn rootFn_ = nullptr;
  int resultFlag_ = VOID;
  uint32_t calls_ = 0;
  uint32_t stopTests_ = 0;
  uint64_t lookCost_ = 0;
};

}  // namespace halvane
