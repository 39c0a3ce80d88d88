// Flat blocks: a block or loop of the built-ins (BEGIN, IF, ELSE, WHILE, REPEAT, FOR) with the blocks, loops
// and loop signals it holds, compiled once into one linear code of instructions with jumps, so that running
// them takes no call of the general protocol between them. Each block's instructions do what its node's
// Execute does (its stop test, the match its site keeps, its conditions, its message pass), each loop's what
// the same loop does on its node, and any other statement runs its flat code, or its own node.
// Part of the fast path; used by ScriptFlatCode.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "script/ScriptExceptions.h"

namespace halvane {

class TExpr;
class TFlatCode;
class TForCount;
class TFuncExpr;
class TFunction;
class Variant;
union TSlot;

// What the fast path makes of a call of each built-in statement.
enum class TStepKind : uint8_t { Statement, Begin, If, IfElse, While, Repeat, For, Signal };

// The step a statement of function `function` takes; Statement for every function that is no block or
// loop signal.
TStepKind StepKindOf(const TFunction& function);

class TFlatBlock {
 public:
  // The code of `root`, a block or loop; null when it holds too much to compile.
  static std::unique_ptr<TFlatBlock> Build(TFuncExpr& root);
  ~TFlatBlock();
  // Runs the block as a statement, how it ended in `completion`; false, running nothing, while the code is
  // already running further up (a host command's callback that runs the same block), whose node runs then.
  bool Run(TCompletion& completion) const;

 private:
  enum class TOp : uint8_t;
  struct TInstr;
  struct TLoop {
    uint32_t Broken = 0;     // where a break goes: the loop's end, which ends it normally
    uint32_t Continued = 0;  // where a continue goes: the end of the iteration
  };
  class TBuilder;

  TFlatBlock();
  TCompletion Execute(Variant& scratch) const;
  // Where a loop signal raised or handed back at `ip` goes on: false when no loop of the code takes it.
  bool Resume(const TInstr*& ip, TCompletion signal) const;
  static bool Matches(const TInstr& enter);
  const TInstr* After(const TInstr& instr) const;
  struct TCounts;
  static void RunCode(const TInstr& instr, TSlot& out, TCounts& counts, Variant& scratch, bool condition);
  const TInstr* Branch(const TInstr& test, TCounts& counts, Variant& scratch) const;
  static void Learn(const TInstr& instr, TExpr* node, bool condition);
  static bool HoldsOnNode(const TInstr& instr, Variant& scratch);
  static TCompletion RunOnNode(const TInstr& instr, Variant& scratch);
  static void RunOnCalls(const TInstr& instr, Variant& scratch, bool condition);

  std::vector<TInstr> code_;
  std::vector<TLoop> loops_;
  std::unique_ptr<TForCount[]> fors_;  // per FOR of the code, its count while it runs
  mutable bool running_ = false;
};

}  // namespace halvane
