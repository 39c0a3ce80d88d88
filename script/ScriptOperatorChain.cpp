// A chain of binary operators, a + b - c + ..., groups to the right: a + (b - (c + ...)). Its tree is as deep
// as the chain is long, and a text may hold a chain as long as itself. Evaluated by recursion, each
// operator's call would make its stop test, compute its left operand, recurse into its right one, and then do
// its work and its message pass. EvalChain makes the very same steps in the same order with a work list in
// place of the recursion: going down the chain, each operator makes its steps up to its right operand and
// then waits in the list with the value of its left operand; coming back up, each does its work on that
// value and on the value of its right operand, which is then its own value, the right operand of the next.
// So the native stack stays flat however long the chain.
#include <algorithm>
#include <deque>
#include <iterator>
#include <typeinfo>
#include <utility>

#include "script/ScriptOperators.h"
#include "script/ScriptRegistry.h"

namespace halvane {

namespace {

// The built-in operators of the adding and the multiplying level. Their patterns pass both operands by value,
// so their call computes the right operand last of all before its work, and their work always gives a value
// of their result type.
bool IsChainOperator(const TFunction& function) {
  static const std::type_info* const operators[] = {
      &typeid(TAddFunc),    &typeid(TSubFunc), &typeid(TOrFunc),  &typeid(TXorFunc), &typeid(TMulFunc),
      &typeid(TDivideFunc), &typeid(TDivFunc), &typeid(TModFunc), &typeid(TAndFunc),
  };
  const std::type_info& type = typeid(function);
  return std::any_of(std::begin(operators), std::end(operators),
                     [&type](const std::type_info* op) { return *op == type; });
}

// An operator waiting in a walk for its right operand: the value of its left operand, which its call
// computes first (a constant is read where it is), and what its call makes once its work is done.
struct TWaiting {
  TFuncExpr* link = nullptr;
  TConstExpr left{Variant(), -1};
  bool learns = false;  // it took its direct call's way: its fast path learns from the call afterwards
  bool busy = false;    // its site is marked in use for the call, as the general protocol marks it
};

// The operators waiting in the walks that run on this thread, those of a walk inside an operand after the
// outer walk's. The entries stay for the next walk, which allocates nothing once the thread has walked a
// chain as long.
thread_local std::deque<TWaiting> waitingOperators;
thread_local size_t waitingCount = 0;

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
  const size_t base = waitingCount;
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
      Variant& out = waitingCount > base ? right->Value : value;
      if ((link != this || headFast) && link->fast_.Run(*link, out)) break;
      current = link;
      link->Func->CheckStop();
      TCallSite& site = link->site_;
      const TExprList args = link->Args();
      // RunCallItself's direct call, or the general protocol's match.
      const bool learns = site.Direct && site.FlagsHold();
      if (!learns) {
        if (!site.PreparedFor(args)) site.Prepare(args);
        if (site.Busy) {  // in use by a call that has not returned: this call goes its own way
          link->CallGeneral(out);
          link->Func->ProcessMessages();
          break;
        }
        if (!site.MatchHolds() || (!site.EagerReady && link->Func->NeedsComputedArguments(site, false))) {
          link->Func->Match(args, site, false);
        }
      }
      if (waitingCount == waitingOperators.size()) waitingOperators.emplace_back();
      TWaiting& waiting = waitingOperators[waitingCount++];
      waiting.link = link;
      waiting.learns = learns;
      waiting.busy = !learns;  // the general protocol marks the site in use, its direct call too
      if (waiting.busy) site.Busy = true;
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
    while (waitingCount > base) {
      TWaiting& waiting = waitingOperators[waitingCount - 1];
      TFuncExpr& link = *waiting.link;
      current = &link;
      const TExprList args = link.Args();
      TExpr* const operands[2] = {args[0]->NodeKind() == TExprKind::Const ? args[0] : &waiting.left, right};
      Variant& result = waitingCount - 1 > base ? made->Value : value;
      result.Clear();
      link.Func->Eval(link.site_.Pattern, operands, result);
      std::swap(right, made);
      if (waiting.left.Value.HoldsSharedBlock()) waiting.left.Value.Clear();  // as the protocol releases it
      if (waiting.busy) link.site_.Busy = false;
      --waitingCount;
      if (waiting.learns) link.fast_.Learn(link);
      link.Func->ProcessMessages();
    }
  } catch (...) {
    while (waitingCount > base) {
      TWaiting& waiting = waitingOperators[--waitingCount];
      waiting.left.Value.Clear();
      if (waiting.busy) waiting.link->site_.Busy = false;
    }
    if (!current) throw;
    current->RethrowAsCall();
  }
}

}  // namespace halvane
