// A chain of binary operators, a + b - c + ..., groups to the right: a + (b - (c + ...)). Its tree is as deep
// as the chain is long, and a text may hold a chain as long as itself. Evaluated by recursion, each
// operator's call would make its stop test, compute its left operand, recurse into its right one, and then do
// its work and its message pass. EvalChain makes the very same steps in the same order with a work list in
// place of the recursion: going down the chain, each operator makes its steps up to its right operand and
// then waits in the list, which is linked through the waiting calls themselves; coming back up, each does its
// work on the value of its right operand and hands its own value to the operator it is the right operand of.
// So the native stack stays flat however long the chain, and nothing is allocated.
#include <algorithm>
#include <cassert>

#include "script/ScriptRegistry.h"

namespace halvane {

namespace {

// The built-in binary operators. Their patterns pass both operands by value, so their call computes the
// right operand last of all before its work.
bool IsBinaryOperator(const TFunction& function) {
  switch (function.FlatOp()) {
    case TFlatOp::None:
    case TFlatOp::Negate:
    case TFlatOp::Not:
    case TFlatOp::Set:
      return false;
    default:
      return true;
  }
}

// An operand computed as the operator's call computes it: its direct call reads a call through EvalInPlace,
// the general protocol any node through EvalNode, which runs a call's flat code alone when it may.
void EvalOperand(TExpr& node, Variant& slot, bool direct) {
  if (direct && node.NodeKind() == TExprKind::Func) {
    static_cast<TFuncExpr&>(node).EvalInPlace(slot);
  } else {
    node.EvalNode(slot);
  }
}

}  // namespace

void TFuncExpr::JoinChain() {
  if (argList_.size() != 2 || !IsBinaryOperator(*Func)) return;
  const TExpr* right = argList_[1];
  const int following =
      right->NodeKind() == TExprKind::Func ? static_cast<const TFuncExpr*>(right)->chainLength_ : 0;
  chainLength_ = static_cast<uint8_t>(std::min(following + 1, int{kLongChain}));
}

bool TFuncExpr::ContinuesChain() const {
  const TExpr* right = argList_[1];
  return right->NodeKind() == TExprKind::Func && static_cast<const TFuncExpr*>(right)->chainLength_ != 0;
}

void TFuncExpr::EvalChain(Variant& value) {
  TFuncExpr* waiting = nullptr;  // the innermost operator waiting for its right operand; the others follow it
  TFuncExpr* current = this;     // the operator whose call is running, which an exception leaves
  try {
    // Down the chain: each operator's steps up to its right operand, as RunCall makes them.
    for (TFuncExpr* link = this;;) {
      Variant& out = waiting ? waiting->RightOperandSlot() : value;
      if (waiting && !waiting->chainDirect_ && link->RunFlat(out)) break;  // as EvalNode would
      current = link;
      link->Func->CheckStop();
      if (link->flat_ && link->flat_->RunStep(out)) {
        link->Func->ProcessMessages();
        break;
      }
      TCallSite& site = link->site_;
      const bool direct = site.Direct && site.FlagsHold();
      if (!site.PreparedFor(link->argList_)) site.Prepare(link->argList_);
      if (site.Busy) {  // in use by a call that has not returned: this call goes its own way
        link->RunCallItself(out);
        link->Func->ProcessMessages();
        break;
      }
      site.Busy = true;
      link->chainDirect_ = direct;
      link->listNext_ = waiting;
      waiting = link;
      if (!direct) link->Func->MatchSite(link->argList_, site);  // a direct call's match holds
      TExpr* const right = link->argList_[1];
      const bool continues = link->ContinuesChain();
      assert(!continues || site.Eager.back().Node == right);
      for (const TCallSite::TEager& eager : site.Eager) {
        if (continues && eager.Node == right) break;  // the next operator's value, computed last
        EvalOperand(*eager.Node, *eager.Value, direct);
      }
      if (!continues) break;
      link = static_cast<TFuncExpr*>(right);
    }
    // Back up: each operator's work and what its call makes after it.
    while (waiting) {
      TFuncExpr& link = *waiting;
      current = waiting;
      TFuncExpr* const outer = link.listNext_;
      link.Func->EvalMatched(link.argList_, link.site_, outer ? outer->RightOperandSlot() : value);
      link.site_.ReleaseComputed();
      link.site_.Busy = false;
      waiting = outer;
      if (link.chainDirect_ && (link.flatTries_ || link.flat_)) link.Flatten();
      link.Func->ProcessMessages();
    }
  } catch (...) {
    for (; waiting; waiting = waiting->listNext_) {
      waiting->site_.ReleaseComputed();
      waiting->site_.Busy = false;
    }
    current->RethrowAsCall();
  }
}

}  // namespace halvane
