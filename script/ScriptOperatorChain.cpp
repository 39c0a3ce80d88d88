// A chain of binary operators, a + b - c + ..., groups to the right: a + (b - (c + ...)). Its tree is as deep
// as the chain is long, and a text may hold a chain as long as itself. Evaluated by recursion, each
// operator's call would make its stop test, compute its left operand, recurse into its right one, and then do
// its work and its message pass. EvalChain makes the very same steps in the same order with a work list in
// place of the recursion: going down the chain, each operator makes its steps up to its right operand and
// then waits in the list with the value of its left operand; coming back up, each does its work on that
// value and on the value of its right operand, which is then its own value, the right operand of the next.
// So the native stack stays flat however long the chain.
#include <algorithm>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "script/ScriptFunctionClass.h"
#include "script/ScriptOperators.h"
#include "script/ScriptRegistry.h"

namespace halvane {

namespace {

// The built-in operators of the adding and the multiplying level. Their patterns pass both operands by value,
// so their call computes the right operand last of all before its work, and their work always gives a value
// of their result type.
bool IsChainOperator(const TFunction& function) {
  static const TClassKind<bool> operators[] = {
      {typeid(TAddFunc), true}, {typeid(TSubFunc), true}, {typeid(TOrFunc), true},
      {typeid(TXorFunc), true}, {typeid(TMulFunc), true}, {typeid(TDivideFunc), true},
      {typeid(TDivFunc), true}, {typeid(TModFunc), true}, {typeid(TAndFunc), true},
  };
  return KindOfClass(function, operators, false);
}

// An operator waiting in a walk for its right operand: the value of its left operand, which its call
// computes first (a constant is read where it is), the site its call runs on, and what the call makes once
// its work is done.
struct TWaiting {
  // What follows the work, as the ways of RunCallItself and CallGeneral have it.
  enum class TAfter : uint8_t { Nothing, Learn, LearnIfDirect, KeepFirstMatch };

  TFuncExpr* link = nullptr;
  TConstExpr left{Variant(), -1};
  TCallSite* site = nullptr;  // the general protocol's site, in use for the call; null for the direct call
  TCallSite first;            // the site of the operator's first call
  TAfter after = TAfter::Nothing;
};

// The operators waiting in the walks that run on this thread, those of a walk inside an operand after the
// outer walk's. The entries stay for the next walk, which allocates nothing once the thread has walked a
// chain as long; each has a place of its own, which the walks inside an operand leave where it is.
struct TWaitingList {
  TWaiting& Push() {
    if (count == entries.size()) entries.push_back(std::make_unique<TWaiting>());
    return *entries[count++];
  }
  TWaiting& Innermost() { return *entries[count - 1]; }
  // After the outermost walk: the entries of a very long chain go, those of an ordinary one stay.
  void Trim() {
    if (count == 0 && entries.size() > kKept) entries.resize(kKept);
  }

  static constexpr size_t kKept = 4096;

  std::vector<std::unique_ptr<TWaiting>> entries;
  size_t count = 0;  // in use
};

thread_local TWaitingList waitingOperators;

}  // namespace

void TFuncExpr::JoinChain() {
  if (Args().size() != 2 || !IsChainOperator(*Func)) return;
  const TExpr* right = Args()[1];
  const int following =
      right->NodeKind() == TExprKind::Func ? static_cast<const TFuncExpr*>(right)->chainLength_ : 0;
  chainLength_ = static_cast<uint8_t>(std::min(following + 1, int{kLongChain}));
}

bool TFuncExpr::ContinuesChain() const {
  const TExpr* right = Args()[1];
  return right->NodeKind() == TExprKind::Func && static_cast<const TFuncExpr*>(right)->chainLength_ != 0;
}

void TFuncExpr::EvalChain(Variant& value, bool headFast) {
  using TAfter = TWaiting::TAfter;
  TWaitingList& list = waitingOperators;
  const size_t base = list.count;
  // The operator whose call is running, which an exception leaves; none while the first one's fast path
  // runs, which is outside its call as in RunCall.
  TFuncExpr* current = nullptr;
  // The value of the right operand of the innermost waiting operator, and where the next value is made.
  TConstExpr first(Variant(), -1), second(Variant(), -1);
  TConstExpr* right = &first;
  TConstExpr* made = &second;
  try {
    // Down the chain: each operator's steps up to its right operand, as RunCall makes them.
    for (TFuncExpr* link = this;;) {
      Variant& out = list.count > base ? right->Value : value;
      if ((link != this || headFast) && link->fast_.Run(*link, out)) break;
      current = link;
      link->Func->CheckStop();
      if (link->site_ && link->site_->Busy) {  // in use by a call that has not returned: its own way
        link->RunCallItself(out);
        link->Func->ProcessMessages();
        break;
      }
      TWaiting& waiting = list.Push();
      waiting.link = link;
      waiting.site = nullptr;
      const TExprList args = link->Args();
      // RunCallItself's direct call, or CallGeneral's site: the node's, the first call's own, or the one
      // the second call makes.
      if (link->site_ && link->site_->Direct && link->site_->FlagsHold()) {
        waiting.after = TAfter::Learn;
      } else if (link->HasSite()) {
        waiting.site = link->site_;
        waiting.after = TAfter::Nothing;
      } else if (link->firstCall_ == TFirstCall::None) {
        link->firstCall_ = TFirstCall::Made;
        waiting.first.Prepare(args);
        waiting.site = &waiting.first;
        waiting.after = TAfter::KeepFirstMatch;
      } else {
        waiting.after = link->MakeSite() ? TAfter::LearnIfDirect : TAfter::Nothing;
        waiting.site = link->site_;
      }
      if (TCallSite* site = waiting.site) {
        site->Busy = true;
        if (!site->MatchHolds() || (!site->EagerReady && link->Func->NeedsComputedArguments(*site, false))) {
          link->Func->Match(args, *site, false);
        }
      }
      // The call computes every operand but a constant, left to right: the left one now.
      TExpr* const left = args[0];
      if (left->NodeKind() != TExprKind::Const) {
        waiting.left.Position = left->Position;
        left->EvalNode(waiting.left.Value);
      }
      if (!link->ContinuesChain()) {
        args[1]->EvalNode(right->Value);
        break;
      }
      link = static_cast<TFuncExpr*>(args[1]);
    }
    // Back up: each operator's work on its operands and what its call makes after it. The work always gives
    // a value of the operator's result type, so the protocol's check of it is left out, as the direct calls
    // leave it out.
    while (list.count > base) {
      TWaiting& waiting = list.Innermost();
      TFuncExpr& link = *waiting.link;
      current = &link;
      const TExprList args = link.Args();
      TExpr* const operands[2] = {args[0]->NodeKind() == TExprKind::Const ? args[0] : &waiting.left, right};
      Variant& result = list.count - 1 > base ? made->Value : value;
      result.Clear();
      link.Func->Eval((waiting.site ? waiting.site : link.site_)->Pattern, operands, result);
      std::swap(right, made);
      if (waiting.left.Value.HoldsSharedBlock()) waiting.left.Value.Clear();  // as the protocol releases it
      if (waiting.site) waiting.site->Busy = false;
      --list.count;
      switch (waiting.after) {
        case TAfter::Nothing:
          break;
        case TAfter::Learn:
          link.fast_.Learn(link);
          break;
        case TAfter::LearnIfDirect:
          if (link.site_->Direct) link.fast_.Learn(link);
          break;
        case TAfter::KeepFirstMatch:
          link.KeepFirstMatch(waiting.first);
          break;
      }
      link.Func->ProcessMessages();
    }
    list.Trim();
  } catch (...) {
    while (list.count > base) {
      TWaiting& waiting = list.Innermost();
      --list.count;
      waiting.left.Value.Clear();
      if (waiting.site) waiting.site->Busy = false;
      if (waiting.after == TAfter::KeepFirstMatch) waiting.link->KeepFirstMatch(waiting.first);
    }
    list.Trim();
    if (!current) throw;
    current->RethrowAsCall();
  }
}

}  // namespace halvane
