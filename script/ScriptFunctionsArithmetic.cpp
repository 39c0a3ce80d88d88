// Arithmetic: unary minus, + - * /, div and mod, inc and dec, and the
// rounding functions Round, Trunc, Int and Frac.
#include <cmath>
#include <cstdint>
#include <limits>

#include "script/ScriptFunctionsInternal.h"
#include "script/ScriptOperators.h"

namespace halvane {

namespace {

// The integer part of an extended value as the 64 bits it fits in; false
// beyond that range, for infinities and NaN.
bool ToInt64(long double whole, std::int64_t& value) {
  constexpr long double limit = 9223372036854775808.0L;  // 2^63
  if (!(whole >= -limit && whole < limit)) return false;
  value = static_cast<std::int64_t>(whole);
  return true;
}

// Pattern 0 steps by 1, pattern 1 by the second argument. The variable keeps
// its type, so an Integer that would leave the 32-bit range (or an Integer
// stepped by a Float) fails in the assignment.
template <TArithmeticOp Op>
class TStepFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int pat, TExprList args, Variant&) override {
    Variant element, delta, next;
    TVarExpr& variable = *static_cast<TVarExpr*>(args[0]);
    Arithmetic<Op>(variable.ValueOf(element), pat == 0 ? Variant(1) : args[1]->ValueOf(delta), true, next);
    variable.AssignNode(next);
  }
};
using TIncFunc = TStepFunc<TArithmeticOp::Add>;
using TDecFunc = TStepFunc<TArithmeticOp::Subtract>;

// Ties go to the even integer; like the processor's conversion, a value
// beyond 64 bits gives the pattern 2^63, whose low 32 bits are 0.
class TRoundFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList args, Variant& result) override {
    Variant scratch;
    std::int64_t value = 0;
    if (!ToInt64(std::nearbyint(VariantToFloat(args[0]->ValueOf(scratch))), value)) value = 0;
    result = Variant(WrapToInteger(value));
  }
};

class TTruncFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList args, Variant& result) override {
    Variant scratch;
    std::int64_t value = 0;
    if (!ToInt64(std::trunc(VariantToFloat(args[0]->ValueOf(scratch))), value)) {
      throw std::runtime_error("Invalid floating point operation");
    }
    result = Variant(WrapToInteger(value));
  }
};

class TIntFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList args, Variant& result) override {
    Variant scratch;
    result = Variant(static_cast<double>(std::trunc(VariantToFloat(args[0]->ValueOf(scratch)))));
  }
};

class TFracFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList args, Variant& result) override {
    Variant scratch;
    const long double value = VariantToFloat(args[0]->ValueOf(scratch));
    result = Variant(static_cast<double>(value - std::trunc(value)));
  }
};

}  // namespace

void MixedArithmetic(TArithmeticOp op, const Variant& a, const Variant& b, bool promote, Variant& result) {
  RefuseArrayOperand(a);
  RefuseArrayOperand(b);
  if (IsIntegerValue(a) && IsIntegerValue(b)) {
    StoreIntegerResult(ExactIntegerResult(op, IntegerOf(a), IntegerOf(b)), promote, result);
    return;
  }
  if (op == TArithmeticOp::Add && a.Kind() == TVarKind::String && b.Kind() == TVarKind::String) {
    CheckStringLength(a.AsString().size() + b.AsString().size());
    std::string joined;
    joined.reserve(a.AsString().size() + b.AsString().size());
    joined += a.AsString();
    joined += b.AsString();
    result = Variant(std::move(joined));
    return;
  }
  result = Variant(ExtendedResult(op, VariantToFloat(a), VariantToFloat(b)));
}

bool IsAppendTo(const TExpr& node, const TDataItem& item) {
  if (node.NodeKind() != TExprKind::Func) return false;
  const TFuncExpr& call = static_cast<const TFuncExpr&>(node);
  if (!dynamic_cast<const TAddFunc*>(call.Func) || call.Args().size() != 2) return false;
  const TExpr& head = *call.Args()[0];
  const TExpr& tail = *call.Args()[1];
  if (head.NodeKind() != TExprKind::Var || static_cast<const TVarExpr&>(head).Item != &item) return false;
  // The variable itself as the tail would be read while it changes.
  return tail.NodeKind() != TExprKind::Var || static_cast<const TVarExpr&>(tail).Item != &item;
}

namespace {

// Whether two index nodes name the same index without running code: the same constant, or the same variable.
bool SameIndex(const TExpr& a, const TExpr& b) {
  if (a.NodeKind() != b.NodeKind()) return false;
  if (a.NodeKind() == TExprKind::Const) {
    return static_cast<const TConstExpr&>(a).Value == static_cast<const TConstExpr&>(b).Value;
  }
  return a.NodeKind() == TExprKind::Var &&
         static_cast<const TVarExpr&>(a).Item == static_cast<const TVarExpr&>(b).Item;
}

}  // namespace

bool IsElementAppendTo(const TExpr& node, const TArrayExpr& element) {
  if (node.NodeKind() != TExprKind::Func) return false;
  const TFuncExpr& call = static_cast<const TFuncExpr&>(node);
  if (!dynamic_cast<const TAddFunc*>(call.Func) || call.Args().size() != 2) return false;
  const TExpr& head = *call.Args()[0];
  const TExpr& tail = *call.Args()[1];
  if (head.NodeKind() != TExprKind::Array) return false;
  const TArrayExpr& read = static_cast<const TArrayExpr&>(head);
  if (read.Item != element.Item || read.Indices.size() != element.Indices.size()) return false;
  for (size_t d = 0; d < read.Indices.size(); ++d) {
    if (!SameIndex(*read.Indices[d], *element.Indices[d])) return false;
  }
  return tail.NodeKind() == TExprKind::Const ||
         (tail.NodeKind() == TExprKind::Var && static_cast<const TVarExpr&>(tail).Item != element.Item);
}

void RegisterArithmeticFunctions(TFuncs& funcs) {
  RegisterBuiltin<TNegFunc>(funcs, "~", MULT, {{MULT}});
  RegisterBuiltin<TAddFunc>(funcs, "+", ADD, {{MULT, MULT}, {STRING, STRING}});
  RegisterBuiltin<TSubFunc>(funcs, "-", MULT, {{MULT, MULT}});
  RegisterBuiltin<TMulFunc>(funcs, "*", MULT, {{MULT, MULT}});
  RegisterBuiltin<TDivideFunc>(funcs, "/", FLOAT, {{MULT, MULT}});
  RegisterBuiltin<TDivFunc>(funcs, "div", INTEGER, {{INTEGER, INTEGER}});
  RegisterBuiltin<TModFunc>(funcs, "mod", INTEGER, {{INTEGER, INTEGER}});
  RegisterBuiltin<TIncFunc>(funcs, "inc", VOID, {{VAR | INTEGER | FLOAT}, {VAR | INTEGER | FLOAT, MULT}});
  RegisterBuiltin<TDecFunc>(funcs, "dec", VOID, {{VAR | INTEGER | FLOAT}, {VAR | INTEGER | FLOAT, MULT}});
  RegisterBuiltin<TRoundFunc>(funcs, "Round", INTEGER, {{FLOAT}});
  RegisterBuiltin<TTruncFunc>(funcs, "Trunc", INTEGER, {{FLOAT}});
  RegisterBuiltin<TIntFunc>(funcs, "Int", FLOAT, {{FLOAT}});
  RegisterBuiltin<TFracFunc>(funcs, "Frac", FLOAT, {{FLOAT}});
}

}  // namespace halvane
