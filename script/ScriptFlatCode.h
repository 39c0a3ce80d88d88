// The fast path of the script engine, behind this one boundary: once a call's sites have matched, a subtree
// of built-in operators over variables, constants and array elements, or an assignment of one, runs as flat
// code on plain Integers, Floats and Booleans while the guards it keeps hold. The call node holds one
// TFastPath and asks it at the points below; blocks and loops ask it for the statements and conditions they
// run. Nothing else in the engine knows the flat code, the operators it knows or how it meets the host.
#pragma once

#include <cstdint>
#include <memory>

#include "script/ScriptExceptions.h"
#include "script/ScriptFlatCompute.h"

namespace halvane {

class TFlatCode;
class TFuncExpr;
class Variant;

// The code keeps what every call of the subtree would check as guards: each variable's flags as its call
// sites matched them and the exact kind of its value, an array's shape and an index's bounds. It stands for
// its calls as one step: no code of the host runs while it does. It counts as those calls (and the stop tests
// of the array elements it reads) towards the host's next look, and where they reach it, it makes their stop
// test before it, raising the stop as the first of them would, and their message pass after it: so it starts
// only while no stop is requested and the application is not terminating. Whenever the calls would do
// anything but compute (raise an error, allocate, run code of the host), it runs nothing and changes
// nothing, and the call runs as it would without it.
class TFastPath {
 public:
  TFastPath();
  ~TFastPath();
  TFastPath(const TFastPath&) = delete;
  TFastPath& operator=(const TFastPath&) = delete;

  // In place of the whole `call`, its stop test and message pass included; the value in `value`, none for
  // an assignment. False when the call must run instead.
  bool Run(const TFuncExpr& call, Variant& value) const { return code_ && RunCode(call, value); }
  // A statement of a block or loop run fast, with the stop test and message pass the host wants for the calls
  // it stands for, and how it ended in `completion`; a block or loop whose site has matched runs as a flat
  // block over the blocks, loops and statements it holds.
  bool RunStatement(TFuncExpr& call, TCompletion& completion) {
    if (code_) return RunCodeAsStatement(call, completion);
    return tries_ >= kBlockPending && ConsiderBlock(call, completion);
  }
  // A condition, its Boolean in `value`, run as a statement is.
  bool TestCondition(const TFuncExpr& call, bool& value) const { return code_ && RunCondition(call, value); }
  // After `call`'s direct call: drops code whose guards failed and makes it anew while the subtree allows,
  // a few times, for variables that change their kind now and then.
  void Learn(TFuncExpr& call) {
    if (tries_ || code_) Remake(call);
  }
  // The code the node has now, and a count that changes whenever it is made anew: a flat block runs the same
  // code in the node's place, so that a statement runs alike within a block and on its own.
  const TFlatCode* Code() const { return code_.get(); }
  uint8_t Remakes() const { return tries_; }

 private:
  // The hot ones inline here, where the call node and the blocks reach them; a flat block's run apart.
  bool RunCode(const TFuncExpr& call, Variant& value) const {
    TSlot out;
    if (!code_->RunAsStep(call, out)) return false;
    code_->Deliver(out, value);
    return true;
  }
  bool RunCondition(const TFuncExpr& call, bool& value) const {
    TSlot out;
    if (code_->ResultFlag() != BOOLEAN || !code_->RunAsStep(call, out)) return false;
    value = out.Boolean;
    return true;
  }
  bool RunCodeAsStatement(TFuncExpr& call, TCompletion& completion) const {
    if (code_->Block()) return RunBlock(completion);
    completion = TCompletion::Normal;
    TSlot out;
    return code_->RunAsStep(call, out);
  }
  bool RunBlock(TCompletion& completion) const;
  bool ConsiderBlock(TFuncExpr& call, TCompletion& completion);
  // What tries_ holds for a node whose function has not been looked at yet, and for a block or loop whose
  // flat block is still to be made once its site has matched.
  static constexpr uint8_t kBlockPending = 254;
  static constexpr uint8_t kUnasked = 255;
  void Classify(const TFuncExpr& call);
  [[gnu::noinline]] void Remake(TFuncExpr& call);

  std::unique_ptr<TFlatCode> code_;
  uint8_t tries_ = kUnasked;  // how often code may still be made
};

}  // namespace halvane
