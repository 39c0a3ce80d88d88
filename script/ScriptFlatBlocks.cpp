#include "script/ScriptFlatBlocks.h"

#include <algorithm>
#include <typeinfo>

#include "script/ScriptFlatCompute.h"
#include "script/ScriptFunctionClass.h"
#include "script/ScriptStatements.h"

namespace halvane {

namespace {

// A block nested deeper than this in the root runs on its own node.
constexpr int kMaxDepth = 16;
// A root whose code would be longer than this is left to the calls.
constexpr size_t kMaxInstructions = 4096;
// No loop of the code holds the instruction in its body.
constexpr uint32_t kNoLoop = UINT32_MAX;

}  // namespace

enum class TFlatBlock::TOp : uint8_t {
  Enter,      // a block's start: the match its site keeps, then its stop test and its condition (the Test
              // that follows); else the block runs on its node, and the code goes on after its Leave, Target
  Leave,      // a block's normal end: its message pass
  Test,       // a condition: on to Next where it holds, else to Target
  Statement,  // a statement on its node
  Code,       // a statement that has flat code: the code while its guards hold, else the node; it
              // becomes a Statement and back as the node's code goes and comes
  OwnNode,    // a block nested too deep, on its own node
  Signal,     // break, continue or exit, as its node runs it
  EndWhile,   // the end of a WHILE's iteration, then its test at Target
  EndRepeat,  // the end of a REPEAT's iteration, then its test at Next; a stop that ends the loop goes to
              // its Leave, Target
  ForStart,   // a FOR's bounds and step read, its variable set to the start; past the end, on to Target
  ForNext,    // the end of a FOR's iteration: its step, then its body at Target while within the bounds
  Done,
};

struct TFlatBlock::TInstr {
  mutable TOp Op = TOp::Done;
  TCompletion Signal = TCompletion::Normal;  // a Signal's
  int16_t Pattern = -1;                      // an IF's or ELSE's Enter: the pattern its code is made for
  bool Far = false;                          // whether Next is not the instruction that follows in the code
  // An Enter's: whether its site watches no argument's flags (none is a variable or an element), and whether
  // its match has held once since. A site that watches nothing keeps its match once made, so such an Enter
  // need not check it again.
  bool Watchless = false;
  mutable bool Settled = false;
  mutable uint8_t Remakes = 0;  // of the node's code when Code was copied from it
  uint32_t Loop = kNoLoop;      // the innermost loop that holds the instruction in its body
  uint32_t Next = 0;            // the instruction after it
  uint32_t Target = 0;
  uint32_t For = 0;            // a FOR's instructions: its count in fors_
  uint32_t Leaves = 0;         // a Leave's: how many Leaves follow one another from it, itself the first
  TExpr* Node = nullptr;       // the statement or condition; a block's own instructions: the block
  TFuncExpr* Owner = nullptr;  // the block whose Execute the instruction is part of
  // The flat code of a statement or condition: the node's own, copied while the node's is the same (its
  // Remakes). It stands for the node's calls while its guards hold, else the node runs, whose code the
  // instruction copies again should it have changed. What a run reads of it is kept here, so that the run
  // reaches the code's nodes at once: its computation (null without code), its calls' stop tests and
  // message passes.
  mutable std::unique_ptr<TFlatCode> Code;
  mutable TFn Fn = nullptr;
  mutable const TNode* Root = nullptr;
  mutable int32_t Tests = 0, Calls = 0;
};

class TFlatBlock::TBuilder {
 public:
  explicit TBuilder(TFlatBlock& block) : block_(block) {}

  // Statement `node` of block `owner`, in the body of loop `loop`.
  void Statement(TExpr* node, TFuncExpr& owner, uint32_t loop, int depth) {
    if (!Fits()) return;  // the code is given up
    if (node->NodeKind() != TExprKind::Func) {
      Emit(TOp::Statement, node, owner, loop);
      return;
    }
    TFuncExpr& call = *static_cast<TFuncExpr*>(node);
    const TStepKind kind = StepKindOf(*call.Func);
    if (kind == TStepKind::Statement) {
      Learn(block_.code_[Emit(TOp::Statement, node, owner, loop)], node, false);
    } else if (kind == TStepKind::Signal) {
      block_.code_[Emit(TOp::Signal, node, owner, loop)].Signal = call.Func->Execute(0, {});
    } else if (depth == kMaxDepth) {
      Emit(TOp::OwnNode, node, owner, loop);
    } else {
      Block(call, kind, loop, depth + 1);
    }
  }

  // Block `call` of kind `kind`, as its node's Execute runs it: IF's pattern 1 has no statement, ELSE's
  // pattern 1 no else statement; a WHILE's or REPEAT's condition comes first, a FOR's statements follow its
  // variable, bounds and step.
  void Block(TFuncExpr& call, TStepKind kind, uint32_t loop, int depth) {
    const TExprList args = call.Args();
    std::vector<TInstr>& code = block_.code_;
    const uint32_t enter = Emit(TOp::Enter, &call, call, loop);
    code[enter].Watchless = std::none_of(args.begin(), args.end(), [](const TExpr* arg) {
      return arg->NodeKind() == TExprKind::Var || arg->NodeKind() == TExprKind::Array;
    });
    switch (kind) {
      case TStepKind::Begin:
        for (TExpr* statement : args) Statement(statement, call, loop, depth);
        break;
      case TStepKind::If: {
        code[enter].Pattern = args.size() > 1 ? 0 : 1;
        const uint32_t test = Test(args[0], call, loop);
        if (args.size() > 1) Statement(args[1], call, loop, depth);
        code[test].Target = Here();
        break;
      }
      case TStepKind::IfElse: {
        code[enter].Pattern = args.size() > 2 ? 0 : 1;
        const uint32_t test = Test(args[0], call, loop);
        Statement(args[1], call, loop, depth);
        const uint32_t thenLast = Here() - 1;
        code[test].Target = Here();
        if (args.size() > 2) Statement(args[2], call, loop, depth);
        code[thenLast].Next = Here();
        break;
      }
      case TStepKind::While: {
        const uint32_t body = NewLoop();
        const uint32_t test = Test(args[0], call, loop);
        Body(args, 1, call, body, depth);
        const uint32_t end = Emit(TOp::EndWhile, &call, call, loop);
        code[end].Target = test;
        code[test].Target = Here();
        Close(body, end);
        break;
      }
      case TStepKind::Repeat: {
        const uint32_t body = NewLoop();
        const uint32_t top = Here();
        Body(args, 1, call, body, depth);
        const uint32_t end = Emit(TOp::EndRepeat, &call, call, loop);
        code[Test(args[0], call, loop)].Target = top;
        code[end].Target = Here();
        Close(body, end);
        break;
      }
      case TStepKind::For: {
        const uint32_t body = NewLoop();
        const uint32_t count = fors_++;
        const uint32_t start = Emit(TOp::ForStart, &call, call, loop);
        code[start].For = count;
        Body(args, 4, call, body, depth);
        const uint32_t next = Emit(TOp::ForNext, &call, call, loop);
        code[next].For = count;
        code[next].Target = start + 1;
        code[start].Target = Here();
        Close(body, next);
        break;
      }
      case TStepKind::Statement:
      case TStepKind::Signal:
        break;
    }
    code[enter].Target = Emit(TOp::Leave, &call, call, loop);
  }

  uint32_t Fors() const { return fors_; }
  bool Fits() const { return block_.code_.size() <= kMaxInstructions; }

 private:
  uint32_t Here() const { return static_cast<uint32_t>(block_.code_.size()); }

  uint32_t Emit(TOp op, TExpr* node, TFuncExpr& owner, uint32_t loop) {
    TInstr& instr = block_.code_.emplace_back();
    instr.Op = op;
    instr.Node = node;
    instr.Owner = &owner;
    instr.Loop = loop;
    instr.Next = Here();
    return Here() - 1;
  }

  uint32_t Test(TExpr* condition, TFuncExpr& owner, uint32_t loop) {
    const uint32_t test = Emit(TOp::Test, condition, owner, loop);
    Learn(block_.code_[test], condition, true);
    return test;
  }

  void Body(TExprList args, size_t from, TFuncExpr& loop, uint32_t body, int depth) {
    for (size_t k = from; k < args.size(); ++k) Statement(args[k], loop, body, depth);
  }

  // A loop whose body is still to be compiled.
  uint32_t NewLoop() {
    block_.loops_.emplace_back();
    return static_cast<uint32_t>(block_.loops_.size() - 1);
  }

  // The loop's targets, once its body and the end of its iteration `end` are compiled: a break goes to its
  // Leave, the next instruction.
  void Close(uint32_t loop, uint32_t end) {
    block_.loops_[loop].Continued = end;
    block_.loops_[loop].Broken = Here();
  }

  TFlatBlock& block_;
  uint32_t fors_ = 0;
};

TFlatBlock::TFlatBlock() = default;

TFlatBlock::~TFlatBlock() = default;

// The instructions' ways when their code does not run: on the node itself, and then the node's code copied
// anew should it have changed. Apart, so that the dispatch stays short.
[[gnu::noinline]] bool TFlatBlock::HoldsOnNode(const TInstr& instr, Variant& scratch) {
  const bool holds = IsTrue(instr.Node, scratch);
  Learn(instr, instr.Node, true);
  return holds;
}

// Where the instruction's code hands back to the calls, the node's own code would too: the calls run
// without it.
[[gnu::noinline]] void TFlatBlock::RunOnCalls(const TInstr& instr, Variant& scratch, bool condition) {
  static_cast<TFuncExpr*>(instr.Node)->EvalCalls(scratch);
  Learn(instr, instr.Node, condition);
}

[[gnu::noinline]] TCompletion TFlatBlock::RunOnNode(const TInstr& instr, Variant& scratch) {
  const TCompletion completion = RunStatement(instr.Node, scratch);
  Learn(instr, instr.Node, false);
  return completion;
}

void TFlatBlock::Learn(const TInstr& instr, TExpr* node, bool condition) {
  if (node->NodeKind() != TExprKind::Func) return;
  const TFastPath& own = static_cast<TFuncExpr*>(node)->Fast();
  const TFlatCode* code = own.Code();
  if (instr.Code && code && own.Remakes() == instr.Remakes) return;  // the same code as the instruction's
  instr.Remakes = own.Remakes();
  const bool fits = code && !code->Block() && (!condition || code->ResultFlag() == BOOLEAN);
  instr.Code = fits ? code->Clone() : nullptr;
  instr.Fn = instr.Code ? instr.Code->RootFn() : nullptr;
  instr.Root = instr.Code ? instr.Code->Root() : nullptr;
  instr.Tests = instr.Code ? instr.Code->StopTests() : 0;
  instr.Calls = instr.Code ? instr.Code->Calls() : 0;
  if (instr.Op == TOp::Statement || instr.Op == TOp::Code) instr.Op = instr.Code ? TOp::Code : TOp::Statement;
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
  TBuilder builder(*block);
  builder.Block(root, StepKindOf(*root.Func), kNoLoop, 0);
  if (!builder.Fits()) return nullptr;
  block->code_.emplace_back();  // Done
  std::vector<TInstr>& code = block->code_;
  for (size_t i = code.size(); i-- > 0;) {
    TInstr& instr = code[i];
    instr.Far = instr.Next != i + 1;
    if (instr.Op == TOp::Leave)
      instr.Leaves = 1 + (!instr.Far && code[i + 1].Op == TOp::Leave ? code[i + 1].Leaves : 0);
  }
  block->code_.shrink_to_fit();
  block->loops_.shrink_to_fit();
  block->fors_ = std::make_unique<TForCount[]>(builder.Fors());
  return block;
}

bool TFlatBlock::Resume(const TInstr*& ip, TCompletion signal) const {
  const uint32_t loop = ip->Loop;
  if (signal == TCompletion::Exit || loop == kNoLoop) return false;
  ip = &code_[signal == TCompletion::Break ? loops_[loop].Broken : loops_[loop].Continued];
  return true;
}

bool TFlatBlock::Run(TCompletion& completion) const {
  if (running_) return false;
  struct TRunning {
    bool& running;
    explicit TRunning(bool& flag) : running(flag) { running = true; }
    ~TRunning() { running = false; }
  } guard(running_);
  Variant scratch;
  completion = Execute(scratch);
  return true;
}

// Whether an Enter's block runs on its nodes, with the pattern its code is made for.
[[gnu::always_inline]] inline bool TFlatBlock::Matches(const TInstr& enter) {
  TFuncExpr& block = *enter.Owner;
  if (!block.RunsOnItsNodes() || (enter.Pattern >= 0 && block.Site()->Pattern != enter.Pattern)) return false;
  enter.Settled = enter.Watchless;
  return true;
}

// The instruction after `instr`: most follow in the code, and reaching them so takes no load of Next, on
// which the next dispatch would wait.
[[gnu::always_inline]] inline const TFlatBlock::TInstr* TFlatBlock::After(const TInstr& instr) const {
  if (instr.Far) return &code_[instr.Next];
  return &instr + 1;
}

// The host's counts towards its next look (ScriptHost.h), held in registers while the code runs its own
// instructions, which count as the calls would: a count kept in memory would chain every instruction to the
// last one's store. They are handed back before anything else runs (a node, the host, the calls' own exact
// way, an error raised) and taken up again after it.
struct TFlatBlock::TCounts {
  int32_t Tests = detail::scriptHostLooks.stopTestsToGo;
  int32_t Passes = detail::scriptHostLooks.passesToGo;
  void Store() const {
    detail::scriptHostLooks.stopTestsToGo = Tests;
    detail::scriptHostLooks.passesToGo = Passes;
  }
  void Load() {
    Tests = detail::scriptHostLooks.stopTestsToGo;
    Passes = detail::scriptHostLooks.passesToGo;
  }
  // Counts `tests` stop tests and `passes` message passes when no look comes due among them.
  [[gnu::always_inline]] bool Take(int32_t tests, int32_t passes) {
    if (Tests < tests || Passes < passes) return false;
    Tests -= tests;
    Passes -= passes;
    return true;
  }
};

// The code of a statement or condition, computed and counted as its calls when no look comes due among
// them; else its exact way, as its node's fast path runs it as a step. Where its guards fail, its calls run
// (once the code has failed here, it is not computed again on the exact way).
[[gnu::always_inline]] inline void TFlatBlock::RunCode(const TInstr& instr, TSlot& out, TCounts& counts,
                                                       Variant& scratch, bool condition) {
  const bool noLookDue = counts.Tests >= instr.Tests && counts.Passes >= instr.Calls;
  if (noLookDue && instr.Fn(*instr.Root, out)) {
    counts.Tests -= instr.Tests;
    counts.Passes -= instr.Calls;
    return;
  }
  counts.Store();
  if (noLookDue || !instr.Code->RunAsStep(*static_cast<TFuncExpr*>(instr.Node), out)) {
    RunOnCalls(instr, scratch, condition);
    out.Boolean = condition && BooleanOf(scratch);
  }
  counts.Load();
}

// The condition `test` computed: the instruction that comes next.
[[gnu::always_inline]] inline const TFlatBlock::TInstr* TFlatBlock::Branch(const TInstr& test,
                                                                           TCounts& counts,
                                                                           Variant& scratch) const {
  bool holds;
  if (test.Fn) {
    TSlot out;
    RunCode(test, out, counts, scratch, true);
    holds = out.Boolean;
  } else {
    counts.Store();
    holds = HoldsOnNode(test, scratch);
    counts.Load();
  }
  if (holds) return After(test);
  return &code_[test.Target];
}

// One instruction after another. A statement that ends with a loop signal goes on where the loop that holds
// it takes the signal, skipping the message passes of the blocks it leaves, as their nodes return at once;
// one that no loop of the code takes ends the code with it. A break or continue raised in a loop's body
// (by a host command) is taken so too; any other error is the call's of the block the instruction is part
// of, raised at that block where the call did not say where (a stop found at a block's start). A block's
// start and the end of a WHILE's iteration run the condition that follows them as their own, which they
// are: of the same block, in the same loop's body. A stop test, message pass or loop's end whose count comes
// due takes the node's own way.
TCompletion TFlatBlock::Execute(Variant& scratch) const {
  const TInstr* const code = code_.data();
  const TInstr* ip = code;
  TCounts counts;
  for (;;) {
    try {
      for (;;) {
        const TInstr& instr = *ip;
        TCompletion completion = TCompletion::Normal;
        switch (instr.Op) {
          case TOp::Enter: {
            TFuncExpr& block = *instr.Owner;
            if (instr.Settled || Matches(instr)) {
              if (!counts.Take(1, 0)) {
                counts.Store();
                block.Func->CheckStop();
                counts.Load();
              }
              const TInstr& next = *After(instr);
              ip = next.Op == TOp::Test ? Branch(next, counts, scratch) : &next;
              continue;
            }
            counts.Store();
            completion = block.Execute();
            counts.Load();
            if (completion == TCompletion::Normal) {
              ip = &code[code[instr.Target].Next];
              continue;
            }
            break;
          }
          case TOp::Leave:
            // Blocks that end together make their passes at once when none of them comes due.
            if (counts.Take(0, static_cast<int32_t>(instr.Leaves))) {
              ip = After(ip[instr.Leaves - 1]);
              continue;
            }
            counts.Store();
            instr.Owner->Func->ProcessMessages();
            counts.Load();
            ip = After(instr);
            continue;
          case TOp::Test:
            ip = Branch(instr, counts, scratch);
            continue;
          case TOp::Code: {
            TSlot out;
            RunCode(instr, out, counts, scratch, false);
            ip = After(instr);
            continue;
          }
          case TOp::Statement:
            counts.Store();
            completion = RunOnNode(instr, scratch);
            counts.Load();
            break;
          case TOp::OwnNode:
            counts.Store();
            completion = static_cast<TFuncExpr*>(instr.Node)->Execute();
            counts.Load();
            break;
          case TOp::Signal:
            counts.Store();
            completion = static_cast<TFuncExpr*>(instr.Node)->ExecuteWith([&](int, TExprList) {
              return instr.Signal;
            });
            counts.Load();
            break;
          case TOp::EndWhile:
            if (!counts.Take(1, 1)) {
              counts.Store();
              EndWhileIteration(*instr.Owner->Func, instr.Owner->Args());
              counts.Load();
            }
            ip = Branch(code[instr.Target], counts, scratch);
            continue;
          case TOp::EndRepeat: {
            bool ends = false;
            if (!counts.Take(1, 1)) {
              counts.Store();
              const TExprList args = instr.Owner->Args();
              ends = EndRepeatIteration(*instr.Owner->Func, args, [&] { return IsTrue(args[0], scratch); });
              counts.Load();
            }
            ip = &code[ends ? instr.Target : instr.Next];
            continue;
          }
          case TOp::ForStart: {
            TForCount& count = fors_[instr.For];
            counts.Store();
            count.Start(instr.Owner->Args(), scratch);
            const bool inRange = count.InRange();
            counts.Load();
            ip = inRange ? After(instr) : &code[instr.Target];
            continue;
          }
          case TOp::ForNext: {
            TForCount& count = fors_[instr.For];
            bool inRange;
            if (counts.Tests < 1 || counts.Passes < 1 || !count.StepCounting(inRange)) {
              counts.Store();
              count.Step();
              const bool stopDue = EndIteration(*instr.Owner->Func);
              inRange = count.InRange();
              if (inRange && stopDue) RaiseStopAt(FirstStatement(instr.Owner->Args(), 4));
              counts.Load();
            } else {
              counts.Take(1, 1);
            }
            ip = inRange ? &code[instr.Target] : After(instr);
            continue;
          }
          case TOp::Done:
            counts.Store();
            return TCompletion::Normal;
        }
        if (completion == TCompletion::Normal) {
          ip = After(instr);
        } else if (!Resume(ip, completion)) {
          counts.Store();
          return completion;
        }
      }
    } catch (const EBreak&) {
      if (!Resume(ip, TCompletion::Break)) throw;
    } catch (const EContinue&) {
      if (!Resume(ip, TCompletion::Continue)) throw;
    } catch (...) {
      ip->Owner->RethrowAsCall();
    }
    counts.Load();  // where an error was raised, the counts were handed back
  }
}

}  // namespace halvane
