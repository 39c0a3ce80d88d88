// The blocks and loops (BEGIN, IF, ELSE, WHILE, REPEAT, FOR) and the loop signals as classes of their own,
// and how each runs over the statements it holds: one template per kind of block, given how to run one of its
// arguments as a statement. The statement built-ins run them on their own nodes, and the fast path runs the
// same templates over the blocks it holds, knowing the built-ins by their class.
#pragma once

#include <cstddef>

#include "script/ScriptFunctionsInternal.h"

namespace halvane {

// A condition, computed as the call protocol computes an argument passed by value: a call's fast path's
// Boolean read in place where it runs, else the call.
inline bool IsTrue(TExpr* condition, Variant& scratch) {
  if (condition->NodeKind() != TExprKind::Func) return BooleanOf(condition->ValueOf(scratch));
  bool value;
  if (static_cast<TFuncExpr*>(condition)->EvalCondition(value, scratch)) return value;
  return BooleanOf(scratch);
}

// A statement of a block or loop: a statement, block or loop hands back how it ended; anything else ends
// normally or raises.
inline TCompletion RunStatement(TExpr* statement, Variant& scratch) {
  if (statement->NodeKind() != TExprKind::Func) {
    statement->EvalNode(scratch);
    return TCompletion::Normal;
  }
  TFuncExpr* call = static_cast<TFuncExpr*>(statement);
  TCompletion completion;
  if (call->Fast().RunStatement(*call, completion)) return completion;
  if (call->Func->IsStatement()) return call->Execute();
  call->EvalCalls(scratch);
  return TCompletion::Normal;
}

// Runs a block's or loop's statements `args[from..]` with `run(args, k, scratch)`, in order until one ends
// with a loop signal.
template <class Run>
[[gnu::always_inline]] inline TCompletion RunStatements(TExprList args, size_t from, Run& run,
                                                        Variant& scratch) {
  for (size_t k = from; k < args.size(); ++k) {
    const TCompletion completion = run(args, k, scratch);
    if (completion != TCompletion::Normal) return completion;
  }
  return TCompletion::Normal;
}

// Runs one iteration's statements `args[from..]`: how the iteration ended. A host command may raise break or
// continue itself, and the loop takes it as the same signal.
template <class Run>
[[gnu::always_inline]] inline TCompletion RunBody(TExprList args, size_t from, Run& run, Variant& scratch) {
  try {
    return RunStatements(args, from, run, scratch);
  } catch (const EBreak&) {
    return TCompletion::Break;
  } catch (const EContinue&) {
    return TCompletion::Continue;
  }
}

// What a loop does with how an iteration ended: false when the loop ends, with how it ended in `ended` (a
// break ends the loop normally, an exit ends it with the exit); a continue only cuts the iteration short.
[[gnu::always_inline]] inline bool GoesOn(TCompletion iteration, TCompletion& ended) {
  if (iteration == TCompletion::Normal || iteration == TCompletion::Continue) return true;
  ended = iteration == TCompletion::Break ? TCompletion::Normal : iteration;
  return false;
}

// A loop whose body makes no call (WHILE TRUE DO ;) would never reach a call's stop test, and flat code in a
// loop makes none under a host looked at every so many calls, so every iteration lets messages through and
// tests for a stop itself. True when a stop is due: the loop then raises it with RaiseStopAt, where the call
// it runs next would have found it.
[[gnu::always_inline]] inline bool EndIteration(const TFunction& loop) {
  loop.ProcessMessages();
  try {
    loop.CheckStop();
  } catch (const EStop&) {
    return true;
  }
  return false;
}

// The stop a loop found, reported at `next`, the call that the loop would run next and whose stop test would
// have raised it; at the loop itself when there is none (the loop runs no call).
[[noreturn]] void RaiseStopAt(const TExpr* next);

// A condition the loop runs anew for each test; any other arrived as a constant.
inline bool IsCall(const TExpr* condition) {
  return condition->NodeKind() == TExprKind::Func;
}

// A loop's first statement `args[from]`, where a stop found at the end of an iteration lands; null for an
// empty body.
inline const TExpr* FirstStatement(TExprList args, size_t from) {
  return args.size() > from ? args[from] : nullptr;
}

// The end of a WHILE's iteration: a stop found lands at its condition, the call it runs next, or at its
// first statement when the condition arrived as a constant.
inline void EndWhileIteration(const TFunction& loop, TExprList args) {
  if (EndIteration(loop)) RaiseStopAt(IsCall(args[0]) ? args[0] : FirstStatement(args, 1));
}

// The end of a REPEAT's iteration: true when a stop was found and the loop ends there, its constant
// condition `holds()`; a stop with a constant condition that ends the loop is left to the call after it,
// any other lands at the call the loop runs next.
template <class Holds>
inline bool EndRepeatIteration(const TFunction& loop, TExprList args, Holds holds) {
  if (!EndIteration(loop)) return false;
  if (IsCall(args[0])) RaiseStopAt(args[0]);
  if (holds()) return true;
  RaiseStopAt(FirstStatement(args, 1));
}

// A FOR's count, kept apart from how the loop runs its statements. Arguments: variable, start, end, step (1
// for TO, -1 for DOWNTO), statements. Integer bounds and step counting a plain Integer variable, the usual
// loop, test and step on the numbers themselves, as long as the variable holds an Integer and the next one
// fits; any other loop compares and adds its values as the operators do.
class TForCount {
 public:
  // Reads the bounds and the step, and sets the variable to the start.
  void Start(TExprList args, Variant& scratch) {
    variable_ = static_cast<TVarExpr*>(args[0]);
    start_ = args[1]->ValueOf(scratch);
    end_ = args[2]->ValueOf(scratch);
    step_ = args[3]->ValueOf(scratch);
    up_ = Compare<TCompareOp::Greater>(step_, Variant(0));
    plain_ = variable_->IsPlainVariable();
    counting_ = detail::callCachesEnabled && plain_ && start_.Kind() == TVarKind::Integer &&
                end_.Kind() == TVarKind::Integer && step_.Kind() == TVarKind::Integer;
    const std::int64_t first = counting_ ? start_.AsInteger() : 0, last = counting_ ? end_.AsInteger() : 0;
    delta_ = counting_ ? step_.AsInteger() : 0;
    low_ = up_ ? first : last;
    high_ = up_ ? last : first;
    variable_->AssignNode(start_);
  }
  // Whether the variable, as it is now, lies within the bounds.
  [[gnu::always_inline]] bool InRange() {
    if (!Counts()) return InRangeOfValues();
    const std::int64_t current = variable_->Item->Value.AsInteger();
    return low_ <= current && current <= high_;
  }
  // The next value, from what the variable holds now: the body may have changed it.
  void Step() {
    bool inRange;
    if (!StepCounting(inRange)) StepValues();
  }
  // Step and test on the numbers themselves, where the loop counts so and the next one fits: false,
  // changing nothing, where the values must be stepped as the operators do (which may raise an error).
  [[gnu::always_inline]] bool StepCounting(bool& inRange) {
    if (!Counts()) return false;
    TDataItem& item = *variable_->Item;
    const std::int64_t next = static_cast<std::int64_t>(item.Value.AsInteger()) + delta_;
    if (next != static_cast<std::int32_t>(next)) return false;
    item.Value = Variant(static_cast<std::int32_t>(next));
    inRange = low_ <= next && next <= high_;
    return true;
  }

 private:
  bool Counts() const {
    const TDataItem& item = *variable_->Item;
    return counting_ && item.TypeFlags == (VAR | INTEGER) && item.Value.Kind() == TVarKind::Integer;
  }
  [[gnu::noinline]] bool InRangeOfValues() {
    const Variant& current = variable_->ValueOf(element_);
    return up_ ? Compare<TCompareOp::LessEqual>(start_, current) &&
                     Compare<TCompareOp::LessEqual>(current, end_)
               : Compare<TCompareOp::LessEqual>(current, start_) &&
                     Compare<TCompareOp::GreaterEqual>(current, end_);
  }
  [[gnu::noinline]] void StepValues() {
    Arithmetic<TArithmeticOp::Add>(variable_->ValueOf(element_), step_, true, next_);
    if (plain_) {
      variable_->AssignPlain(next_);
    } else {
      variable_->AssignNode(next_);
    }
  }

  TVarExpr* variable_ = nullptr;
  Variant start_, end_, step_, element_, next_;
  std::int64_t low_ = 0, high_ = 0, delta_ = 0;
  bool up_ = true, plain_ = true, counting_ = false;
};

enum class TBlockKind : uint8_t { Begin, If, IfElse, While, Repeat, For };

// What block K does with its arguments, pattern `pat` having matched, running its statement `args[k]` with
// `run(args, k, scratch)`, an IF's or ELSE's condition with `run.Holds(args, scratch)` and a loop's with
// `run.Tests(args, scratch)`: IF's pattern 1 has no statement (only
// its condition ran), ELSE's pattern 1 no else statement; a WHILE's or REPEAT's condition that is a call
// runs anew for every test, any other arrives as the constant it had before the loop; a FOR's statements
// follow its variable, bounds and step.
template <TBlockKind K, class Run>
[[gnu::always_inline]] inline TCompletion RunBlock(const TFunction& loop, int pat, TExprList args, Run& run) {
  Variant scratch;
  if constexpr (K == TBlockKind::Begin) {
    return RunStatements(args, 0, run, scratch);
  } else if constexpr (K == TBlockKind::If) {
    if (run.Holds(args, scratch) && pat == 0) return run(args, 1, scratch);
    return TCompletion::Normal;
  } else if constexpr (K == TBlockKind::IfElse) {
    if (run.Holds(args, scratch)) return run(args, 1, scratch);
    if (pat == 0) return run(args, 2, scratch);
    return TCompletion::Normal;
  } else if constexpr (K == TBlockKind::While) {
    TCompletion ended = TCompletion::Normal;
    while (run.Tests(args, scratch)) {
      if (!GoesOn(RunBody(args, 1, run, scratch), ended)) break;
      EndWhileIteration(loop, args);
    }
    return ended;
  } else if constexpr (K == TBlockKind::For) {
    TForCount count;
    count.Start(args, scratch);
    bool stopDue = false;  // found after the last iteration: raised only when another one comes
    while (count.InRange()) {
      if (stopDue) RaiseStopAt(FirstStatement(args, 4));
      TCompletion ended;
      if (!GoesOn(RunBody(args, 4, run, scratch), ended)) return ended;
      count.Step();
      stopDue = EndIteration(loop);
    }
    return TCompletion::Normal;
  } else {
    // The condition comes first, before the statements.
    TCompletion ended = TCompletion::Normal;
    do {
      if (!GoesOn(RunBody(args, 1, run, scratch), ended)) break;
      if (EndRepeatIteration(loop, args, [&] { return run.Tests(args, scratch); })) break;
    } while (!run.Tests(args, scratch));
    return ended;
  }
}

// Runs a block's statements and conditions on their own nodes.
struct TRunOnNodes {
  TCompletion operator()(TExprList args, size_t k, Variant& scratch) const {
    return RunStatement(args[k], scratch);
  }
  bool Holds(TExprList args, Variant& scratch) const { return IsTrue(args[0], scratch); }
  bool Tests(TExprList args, Variant& scratch) const { return IsTrue(args[0], scratch); }
};

// The statements, blocks and loops: Execute does the work, and Eval, for a caller that is not a statement
// or loop, raises the signal the statement ended with.
class TStatementFunc : public TFunction {
 public:
  TStatementFunc(std::string_view name, int resultType) : TFunction(name, resultType) { statement_ = true; }
  void Eval(int pat, TExprList args, Variant&) final {
    const TCompletion completion = Execute(pat, args);
    if (completion != TCompletion::Normal) RaiseCompletion(completion);
  }
};

template <TBlockKind K>
class TBlockFunc final : public TStatementFunc {
 public:
  TBlockFunc(std::string_view name, int resultType) : TStatementFunc(name, resultType) {
    readsValuesFirst_ = K == TBlockKind::If || K == TBlockKind::IfElse || K == TBlockKind::For;
  }
  TCompletion Execute(int pat, TExprList args) override {
    TRunOnNodes run;
    return RunBlock<K>(*this, pat, args, run);
  }
};
using TBeginFunc = TBlockFunc<TBlockKind::Begin>;
using TIfFunc = TBlockFunc<TBlockKind::If>;
using TIfElseFunc = TBlockFunc<TBlockKind::IfElse>;
using TWhileFunc = TBlockFunc<TBlockKind::While>;
using TRepeatFunc = TBlockFunc<TBlockKind::Repeat>;
using TForFunc = TBlockFunc<TBlockKind::For>;

template <TCompletion Signal>
class TSignalFunc final : public TStatementFunc {
 public:
  using TStatementFunc::TStatementFunc;
  TCompletion Execute(int, TExprList) override { return Signal; }
};
using TExitFunc = TSignalFunc<TCompletion::Exit>;
using TBreakFunc = TSignalFunc<TCompletion::Break>;
using TContinueFunc = TSignalFunc<TCompletion::Continue>;

}  // namespace halvane
