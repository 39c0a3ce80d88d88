#include "script/ScriptFlatBlocks.h"

#include <typeinfo>

#include "script/ScriptFlatCompute.h"
#include "script/ScriptFunctionClass.h"
#include "script/ScriptStatements.h"

namespace halvane {

namespace {

// A block nested deeper than this in the root is left to its own node, which makes its own steps.
constexpr int kMaxDepth = 8;
// A root with more steps than this is left to the calls.
constexpr size_t kMaxSteps = 1024;

// No step: a condition's place among a block's arguments.
constexpr uint32_t kNoStep = UINT32_MAX;

}  // namespace

// Runs a block's argument k as its step, and its condition with the step's code. The block's steps and
// the indices of its arguments' are read once for all the statements it runs.
struct TFlatBlock::TRunChild {
  const TFlatBlock& Block;
  const TStep& Step;
  const TStep* Steps = Block.steps_.data();
  const uint32_t* Children = Block.children_.data() + Step.FirstChild;
  TCompletion operator()(TExprList, size_t k, Variant& scratch) const {
    return RunStep(Block, Steps[Children[k]], scratch);
  }
  // A condition, as the call's fast path makes it as a step.
  bool Holds(TExprList args, Variant& scratch) const {
    if (!Step.Code) return HoldsOnNode(Step, args[0], scratch);
    TSlot out;
    if (Step.Code->RunAsStep(*static_cast<TFuncExpr*>(args[0]), out)) return out.Boolean;
    RunOnCalls(Step, args[0], scratch, true);
    return BooleanOf(scratch);
  }
  bool Tests(TExprList args, Variant& scratch) const { return Holds(args, scratch); }
};

// The steps' ways when their code does not run: on the node itself, and then the node's code copied anew
// should it have changed. Apart, so that the steps' own ways stay short.
[[gnu::noinline]] bool TFlatBlock::HoldsOnNode(const TStep& step, TExpr* condition, Variant& scratch) {
  const bool holds = IsTrue(condition, scratch);
  Learn(step, condition, true);
  return holds;
}

// Where the step's code hands back to the calls, the node's own code would too: the calls run without it.
[[gnu::noinline]] void TFlatBlock::RunOnCalls(const TStep& step, TExpr* node, Variant& scratch,
                                              bool condition) {
  static_cast<TFuncExpr*>(node)->EvalCalls(scratch);
  Learn(step, node, condition);
}

[[gnu::noinline]] TCompletion TFlatBlock::RunOnNode(const TStep& step, Variant& scratch) {
  const TCompletion completion = RunStatement(step.Node, scratch);
  Learn(step, step.Node, false);
  return completion;
}

void TFlatBlock::Learn(const TStep& step, TExpr* node, bool condition) {
  if (node->NodeKind() != TExprKind::Func) return;
  const TFastPath& own = static_cast<TFuncExpr*>(node)->Fast();
  const TFlatCode* code = own.Code();
  if (step.Code && code && own.Remakes() == step.Remakes) return;  // the same code as the step's
  step.Remakes = own.Remakes();
  const bool fits = code && !code->Block() && (!condition || code->ResultFlag() == BOOLEAN);
  step.Code = fits ? code->Clone() : nullptr;
}

// A block's step: what its node's Execute does, with the same template over its statements run as steps.
template <TBlockKind K>
TCompletion TFlatBlock::RunBlockStep(const TFlatBlock& block, const TStep& step) {
  TFuncExpr& call = *static_cast<TFuncExpr*>(step.Node);
  const TRunChild run{block, step};
  return call.ExecuteWith([&](int pat, TExprList args) { return RunBlock<K>(*call.Func, pat, args, run); });
}

TCompletion TFlatBlock::RunSignalStep(const TFlatBlock&, const TStep& step) {
  return static_cast<TFuncExpr*>(step.Node)->ExecuteWith([&](int, TExprList) { return step.Signal; });
}

TCompletion TFlatBlock::RunOwnStep(const TFlatBlock&, const TStep& step) {
  return static_cast<TFuncExpr*>(step.Node)->Execute();
}

// A statement's step: its code as its node's fast path runs it as a step, else the statement on its node.
inline TCompletion TFlatBlock::RunStep(const TFlatBlock& block, const TStep& step, Variant& scratch) {
  if (step.Run) return step.Run(block, step);
  if (!step.Code) return RunOnNode(step, scratch);
  TSlot out;
  if (!step.Code->RunAsStep(*static_cast<TFuncExpr*>(step.Node), out))
    RunOnCalls(step, step.Node, scratch, false);
  return TCompletion::Normal;
}

TStepKind StepKindOf(const TFunction& function) {
  static const TClassKind<TStepKind> known[] = {
      {typeid(TBeginFunc), TStepKind::Begin},     {typeid(TIfFunc), TStepKind::If},
      {typeid(TIfElseFunc), TStepKind::IfElse},   {typeid(TWhileFunc), TStepKind::While},
      {typeid(TRepeatFunc), TStepKind::Repeat},   {typeid(TForFunc), TStepKind::For},
      {typeid(TExitFunc), TStepKind::Signal},     {typeid(TBreakFunc), TStepKind::Signal},
      {typeid(TContinueFunc), TStepKind::Signal},
  };
  return KindOfClass(function, known, TStepKind::Statement);
}

std::unique_ptr<TFlatBlock> TFlatBlock::Build(TFuncExpr& root) {
  std::unique_ptr<TFlatBlock> block(new TFlatBlock);
  block->Add(&root, 0);
  if (block->steps_.size() > kMaxSteps) return nullptr;
  block->steps_.shrink_to_fit();
  block->children_.shrink_to_fit();
  return block;
}

uint32_t TFlatBlock::Add(TExpr* node, int depth) {
  const uint32_t index = static_cast<uint32_t>(steps_.size());
  steps_.emplace_back().Node = node;
  if (node->NodeKind() != TExprKind::Func || steps_.size() > kMaxSteps) return index;
  TFuncExpr& call = *static_cast<TFuncExpr*>(node);
  TStep& step = steps_[index];
  // Where each kind's statements start among its arguments: after an IF's, ELSE's, WHILE's or REPEAT's
  // condition, after a FOR's variable, bounds and step.
  size_t from = 1;
  switch (StepKindOf(*call.Func)) {
    case TStepKind::Statement:
      Learn(step, node, false);
      return index;
    case TStepKind::Signal:
      step.Run = &RunSignalStep;
      step.Signal = call.Func->Execute(0, {});
      return index;
    case TStepKind::Begin:
      step.Run = &RunBlockStep<TBlockKind::Begin>;
      from = 0;
      break;
    case TStepKind::If:
      step.Run = &RunBlockStep<TBlockKind::If>;
      break;
    case TStepKind::IfElse:
      step.Run = &RunBlockStep<TBlockKind::IfElse>;
      break;
    case TStepKind::While:
      step.Run = &RunBlockStep<TBlockKind::While>;
      break;
    case TStepKind::Repeat:
      step.Run = &RunBlockStep<TBlockKind::Repeat>;
      break;
    case TStepKind::For:
      step.Run = &RunBlockStep<TBlockKind::For>;
      from = 4;
      break;
  }
  if (depth == kMaxDepth) {
    step.Run = &RunOwnStep;
    return index;
  }
  if (from == 1) Learn(step, call.Args()[0], true);
  const TExprList args = call.Args();
  const uint32_t first = static_cast<uint32_t>(children_.size());
  step.FirstChild = first;
  children_.resize(children_.size() + args.size(), kNoStep);
  for (size_t k = from; k < args.size(); ++k) children_[first + k] = Add(args[k], depth + 1);
  return index;
}

TCompletion TFlatBlock::Run() const {
  return steps_[0].Run(*this, steps_[0]);
}

}  // namespace halvane
