// Flat blocks: a block or loop of the built-ins (BEGIN, IF, ELSE, WHILE, REPEAT, FOR) with the blocks, loops
// and loop signals it holds, listed once as steps, so that running them takes no call of the general protocol
// between them. Each step runs as the block's own Execute would (its stop test, the match its site keeps,
// the same template over its statements, its message pass), and any other statement runs on its own node.
// Part of the fast path; used by ScriptFlatCode.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "script/ScriptExceptions.h"

namespace halvane {

class TExpr;
class TFlatCode;
class TFuncExpr;
class TFunction;
class Variant;

enum class TBlockKind : uint8_t;

// What the fast path makes of a call of each built-in statement.
enum class TStepKind : uint8_t { Statement, Begin, If, IfElse, While, Repeat, For, Signal };

// The step a statement of function `function` takes; Statement for every function that is no block or
// loop signal.
TStepKind StepKindOf(const TFunction& function);

class TFlatBlock {
 public:
  // The steps of `root`, a block or loop; null when it holds too many to list.
  static std::unique_ptr<TFlatBlock> Build(TFuncExpr& root);
  // Runs the block as a statement: how it ended.
  TCompletion Run() const;

 private:
  struct TStep;
  struct TRunChild;
  // How a block, a loop signal or a statement left to its own node runs; null for any other statement.
  using TRun = TCompletion (*)(const TFlatBlock& block, const TStep& step);
  struct TStep {
    TExpr* Node = nullptr;
    TRun Run = nullptr;
    // The flat code of a statement, or of a block's condition: the node's own, copied while the node's is
    // the same (its Remakes). It stands for the statement's calls while its guards hold, else the statement
    // runs on its own node, whose code the step copies again should it have changed.
    mutable std::unique_ptr<TFlatCode> Code;
    mutable uint8_t Remakes = 0;
    TCompletion Signal = TCompletion::Normal;
    uint32_t FirstChild = 0;  // a block's: its argument k's step is children_[FirstChild + k]
  };

  template <TBlockKind K>
  static TCompletion RunBlockStep(const TFlatBlock& block, const TStep& step);
  static TCompletion RunSignalStep(const TFlatBlock& block, const TStep& step);
  static TCompletion RunOwnStep(const TFlatBlock& block, const TStep& step);
  static TCompletion RunStep(const TFlatBlock& block, const TStep& step, Variant& scratch);
  static void Learn(const TStep& step, TExpr* node, bool condition);
  static bool HoldsOnNode(const TStep& step, TExpr* condition, Variant& scratch);
  static TCompletion RunOnNode(const TStep& step, Variant& scratch);
  static void RunOnCalls(const TStep& step, TExpr* node, Variant& scratch, bool condition);
  uint32_t Add(TExpr* node, int depth);

  std::vector<TStep> steps_;        // the root's first
  std::vector<uint32_t> children_;  // per block, a step for each argument (none for a condition)
};

}  // namespace halvane
