// Statements and control flow: blocks, assignment, arrays, Type, exit, break,
// continue, IF, ELSE, WHILE, REPEAT and FOR.
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "script/ScriptFunctionsInternal.h"
#include "script/ScriptOperators.h"
#include "script/ScriptStatements.h"
#include "script/ScriptText.h"

namespace halvane {

namespace {

TVarExpr& VarNode(TExpr* node) {
  return *static_cast<TVarExpr*>(node);
}

// The assignment's direct call: the value read in place or computed, then stored, into a plain variable
// without the virtual SetValue. A computed value is moved into the variable.
template <bool Plain, TExprKind K>
void DirectSet(TExprList args, Variant& result) {
  TVarExpr& target = VarNode(args[0]);
  Variant scratch;
  const Variant& value = DirectOperand<K>(args[1], scratch);
  if constexpr (!Plain) {
    target.AssignNode(value);
  } else if constexpr (RunsCode(K)) {
    target.AssignPlain(std::move(scratch));
  } else {
    target.AssignPlain(value);
  }
  result.Clear();
}

template <bool Plain>
struct TSetEntry {
  template <TExprKind K>
  struct Of {
    static constexpr TDirectCall Entry = &DirectSet<Plain, K>;
  };
};

// The tail of a join: a constant's or a variable's value in place, anything else computed into `scratch`.
const Variant& TailValue(TExpr* node, Variant& scratch) {
  switch (node->NodeKind()) {
    case TExprKind::Const:
      return DirectOperand<TExprKind::Const>(node, scratch);
    case TExprKind::Var:
      return DirectOperand<TExprKind::Var>(node, scratch);
    case TExprKind::Array:
      return DirectOperand<TExprKind::Array>(node, scratch);
    case TExprKind::Func:
      break;
  }
  return DirectOperand<TExprKind::Func>(node, scratch);
}

// s := s + t for a plain variable s holding a String, once the join's own site has matched (STRING, STRING):
// t is appended to s in place, s copied first only when another value shares it. The join's stop test, its
// tail, length check and message pass come where its call would have them. The join reads s before its tail
// runs and before its message pass, either of which may run code that changes s or t: then it keeps shares of
// both values, as the protocol's copies would be, and a variable changed meanwhile gets the joined value as
// the general path would give it.
void DirectSetAppend(TExprList args, Variant& result) {
  TVarExpr& target = VarNode(args[0]);
  TFuncExpr& join = *static_cast<TFuncExpr*>(args[1]);
  TExpr* tailNode = join.Args()[1];
  Variant& held = target.Item->Value;
  const TCallSite* site = join.Site();
  if (!site || !site->MatchHolds() || site->Pattern != 1 || held.Kind() != TVarKind::String) {
    DirectSet<true, TExprKind::Func>(args, result);
    return;
  }
  const bool codeRuns = RunsCode(tailNode->NodeKind()) || join.Func->PassDue();
  Variant head, tail, joined;
  const Variant* tailValue = nullptr;
  bool inPlace = false;
  try {
    join.Func->CheckStop();
    if (codeRuns) head = held;
    tailValue = &TailValue(tailNode, tail);
    const Variant& headValue = codeRuns ? head : held;
    if (tailValue->Kind() == TVarKind::String) {
      CheckStringLength(headValue.AsString().size() + tailValue->AsString().size());
      if (codeRuns && tailValue != &tail) {
        tail = *tailValue;
        tailValue = &tail;
      }
      inPlace = true;
    } else {
      Arithmetic<TArithmeticOp::Add>(headValue, *tailValue, false, joined);
    }
    join.Func->ProcessMessages();
  } catch (...) {
    join.RethrowAsCall();
  }
  if (inPlace && codeRuns) {
    if (target.Item->TypeFlags == (VAR | STRING) && held.SharesString(head)) {
      head.Clear();  // so that the variable is the string's only holder again
    } else {
      Arithmetic<TArithmeticOp::Add>(head, *tailValue, false, joined);
      inPlace = false;
    }
  }
  if (inPlace) {
    held.AppendString(tailValue->AsString());
  } else {
    target.AssignPlain(std::move(joined));
  }
  result.Clear();
}

// The tail of an element's append when it holds a String now, else null.
const std::string* StringTail(TExpr* node) {
  const Variant* value = nullptr;
  if (node->NodeKind() == TExprKind::Const) {
    value = &static_cast<TConstExpr*>(node)->Value;
  } else if (!(static_cast<TVarExpr*>(node)->Item->TypeFlags & VOID)) {
    value = &static_cast<TVarExpr*>(node)->Item->Value;
  }
  return value && value->Kind() == TVarKind::String ? &value->AsString() : nullptr;
}

// a[i] := a[i] + t for an element of a String array (IsElementAppendTo), once the join's site has matched
// (STRING, STRING): t is appended to the element in place, the array copied first only when another value
// shares it. The join's stop test, the element's stop test and index errors, the length check and the
// join's message pass come where the calls would have them; the assignment's second look at the same
// indices finds the same element, for nothing runs between that could change the array. Where the join's
// message pass reaches the host now (it may run code that changes the array), or the tail holds no String,
// the calls' steps run.
void DirectSetElementAppend(TExprList args, Variant& result) {
  TArrayExpr& target = *static_cast<TArrayExpr*>(args[0]);
  TFuncExpr& join = *static_cast<TFuncExpr*>(args[1]);
  TArrayExpr& head = *static_cast<TArrayExpr*>(join.Args()[0]);
  const TCallSite* site = join.Site();
  const std::string* tail = StringTail(join.Args()[1]);
  const Variant& held = target.Item->Value;
  if (!site || !site->MatchHolds() || site->Pattern != 1 || !tail || join.Func->PassDue() ||
      held.Kind() != TVarKind::Array || held.AsArray().ElementFlag() != STRING) {
    DirectSet<false, TExprKind::Func>(args, result);
    return;
  }
  size_t n = 0;
  try {
    join.Func->CheckStop();
    n = head.SelectElement();
    CheckStringLength(held.AsArray().StringAt(n).size() + tail->size());
    join.Func->ProcessMessages();
  } catch (...) {
    join.RethrowAsCall();
  }
  target.AppendToElement(n, *tail);
  result.Clear();
}

}  // namespace

void TSetFunc::Eval(int, TExprList args, Variant&) {
  VarNode(args[0]).AssignNode(ValueArg(args, 1));
}

TDirectCall TSetFunc::Bind(int, TExprList args, std::span<const int>) const {
  const TVarExpr& target = VarNode(args[0]);
  const TExprKind kind = args[1]->NodeKind();
  if (target.NodeKind() == TExprKind::Array && (target.Item->TypeFlags & STRING) &&
      IsElementAppendTo(*args[1], static_cast<const TArrayExpr&>(target))) {
    return &DirectSetElementAppend;
  }
  if (!target.IsPlainVariable()) return ForKind<TSetEntry<false>::Of>(kind);
  // The variable's flags are watched, so a String variable is bound anew should it ever change.
  if ((target.Item->TypeFlags & STRING) && IsAppendTo(*args[1], *target.Item)) return &DirectSetAppend;
  return ForKind<TSetEntry<true>::Of>(kind);
}

namespace {

class TSetArrayFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int pat, TExprList args, Variant&) override {
    Variant scratch;
    if (pat == 1) {
      const int size = IntegerOf(args[1]->ValueOf(scratch));
      if (size < 0) throw std::runtime_error(SArrayCreateError);
      VarNode(args[0]).ResizeArray(size - 1);
      return;
    }
    const int kind = IntegerOf(args[1]->ValueOf(scratch));
    if (kind != BOOLEAN && kind != INTEGER && kind != FLOAT && kind != STRING) {
      throw ERTE(FillMessage("Bad array type! (%s) Only basic types allowed.", {TypeName(kind)}));
    }
    std::vector<int> sizes;
    sizes.reserve(args.size() - 2);
    for (TExpr* size : args.subspan(2)) sizes.push_back(IntegerOf(size->ValueOf(scratch)));
    VarNode(args[0]).Assign(Variant(TVariantArray(kind, sizes)));
  }
};

class TTypeFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList args, Variant& result) override { result = Variant(args[0]->GetType()); }
};

}  // namespace

void RaiseStopAt(const TExpr* next) {
  if (next == nullptr) throw EStop();
  throw ERuntimeError(SScriptStopped, next->Position);
}

void RegisterStatementFunctions(TFuncs& funcs) {
  const int statements = FUNC | ALL | OPEN;  // 415
  const int statement = FUNC | ALL;          // 159
  RegisterBuiltin<TBeginFunc>(funcs, "Script", VOID, {{statements}});
  RegisterBuiltin<TBeginFunc>(funcs, "Begin", VOID, {{statements}});
  RegisterBuiltin<TSetFunc>(funcs, "Set", VOID, {{VAR | ALL, ALL}});
  RegisterBuiltin<TSetArrayFunc>(funcs, "SetArray", VOID,
                                 {{VAR | VOID, INTEGER, INTEGER, INTEGER | OPEN},
                                  {ARRAY | VAR | INTEGER | FLOAT | STRING | BOOLEAN, INTEGER}});
  RegisterBuiltin<TTypeFunc>(funcs, "Type", INTEGER, {{VAR | ALL}});
  RegisterBuiltin<TExitFunc>(funcs, "exit", VOID, {{}});
  RegisterBuiltin<TBreakFunc>(funcs, "break", VOID, {{}});
  RegisterBuiltin<TContinueFunc>(funcs, "continue", VOID, {{}});
  RegisterBuiltin<TIfFunc>(funcs, "If", VOID, {{BOOLEAN, statement}, {BOOLEAN}});
  RegisterBuiltin<TIfElseFunc>(funcs, "Else", VOID, {{BOOLEAN, statement, statement}, {BOOLEAN, statement}});
  RegisterBuiltin<TWhileFunc>(funcs, "While", VOID, {{FUNC | BOOLEAN, statements}, {BOOLEAN, statements}});
  RegisterBuiltin<TRepeatFunc>(funcs, "Repeat", VOID, {{FUNC | BOOLEAN, statements}, {BOOLEAN, statements}});
  RegisterBuiltin<TForFunc>(funcs, "For", VOID,
                            {{VAR | VOID | INTEGER, INTEGER, INTEGER, INTEGER, statements}});
}

}  // namespace halvane
