// What the groups of built-in functions share: their registration entry
// points (called in the order of the registry) and the value arithmetic and
// comparisons that the operators, inc, dec and FOR all use.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "script/ScriptRegistry.h"

namespace halvane {

void RegisterStatementFunctions(TFuncs& funcs);   // Script .. For
void RegisterComparisonFunctions(TFuncs& funcs);  // > .. xor
void RegisterArithmeticFunctions(TFuncs& funcs);  // ~ .. Frac
void RegisterStringFunctions(TFuncs& funcs);      // length .. IntToStr
void RegisterFormatFunctions(TFuncs& funcs);      // format .. copyright

// Adds a built-in of class F with its patterns, numbered from 0 in this order.
template <class F>
void RegisterBuiltin(TFuncs& funcs, std::string_view name, int resultType,
                     std::initializer_list<std::initializer_list<int>> patterns) {
  auto function = std::make_unique<F>(name, resultType);
  for (std::initializer_list<int> pattern : patterns) function->AddPattern(pattern);
  funcs.Add(std::move(function));
}

// The value of an argument passed by value: the call protocol hands every such
// argument to Eval as a constant, written in the text or computed before the
// call, so it is read where it is.
inline const Variant& ValueArg(TExprList args, std::size_t index) {
  assert(args[index]->NodeKind() == TExprKind::Const);
  return static_cast<const TConstExpr*>(args[index])->Value;
}

// Whether evaluating a node of kind K may run code (and so change a variable read before it).
constexpr bool RunsCode(TExprKind kind) {
  return kind == TExprKind::Func || kind == TExprKind::Array;
}

struct TNoScratch {};

// The value of an argument passed by value, read by a direct call for a node of kind K: a constant's and a
// variable's in place (the variable's with Eval's test that it holds something), anything else computed into
// `scratch`.
template <TExprKind K, class S>
[[gnu::always_inline]] inline const Variant& DirectOperand(TExpr* node, S& scratch) {
  if constexpr (K == TExprKind::Const) {
    return static_cast<const TConstExpr*>(node)->Value;
  } else if constexpr (K == TExprKind::Var) {
    return static_cast<const TVarExpr*>(node)->HeldValue();
  } else if constexpr (K == TExprKind::Func) {
    static_cast<TFuncExpr*>(node)->EvalInPlace(scratch);
    return scratch;
  } else {
    node->Eval(scratch);
    return scratch;
  }
}

using TUnaryCompute = void (*)(const Variant& a, Variant& result);
using TBinaryCompute = void (*)(const Variant& a, const Variant& b, Variant& result);

// Scratch storage for an argument of kind K: none for a constant or a variable, read in place.
template <TExprKind K>
using TScratch = std::conditional_t<RunsCode(K), Variant, TNoScratch>;

template <TUnaryCompute Compute, TExprKind A>
void DirectUnary(TExprList args, Variant& result) {
  TScratch<A> first;
  Compute(DirectOperand<A>(args[0], first), result);
}

// The two arguments in order, as the protocol computes them: a variable followed by an argument that runs
// code is copied first, as the protocol's copy would be.
template <TBinaryCompute Compute, TExprKind A, TExprKind B>
void DirectBinary(TExprList args, Variant& result) {
  TScratch<B> second;
  if constexpr (A == TExprKind::Var && RunsCode(B)) {
    const Variant first = static_cast<const TVarExpr*>(args[0])->HeldValue();
    Compute(first, DirectOperand<B>(args[1], second), result);
  } else {
    TScratch<A> first;
    const Variant& a = DirectOperand<A>(args[0], first);
    Compute(a, DirectOperand<B>(args[1], second), result);
  }
}

// The direct calls of one computation by the kind of the (next) argument node.
template <TUnaryCompute Compute>
struct TUnaryEntry {
  template <TExprKind A>
  struct Of {
    static constexpr TDirectCall Entry = &DirectUnary<Compute, A>;
  };
};

template <TBinaryCompute Compute, TExprKind A>
struct TBinaryEntry {
  template <TExprKind B>
  struct Of {
    static constexpr TDirectCall Entry = &DirectBinary<Compute, A, B>;
  };
};

// Picks F's entry for a node's kind.
template <template <TExprKind> class F>
TDirectCall ForKind(TExprKind kind) {
  switch (kind) {
    case TExprKind::Const:
      return F<TExprKind::Const>::Entry;
    case TExprKind::Var:
      return F<TExprKind::Var>::Entry;
    case TExprKind::Array:
      return F<TExprKind::Array>::Entry;
    case TExprKind::Func:
      break;
  }
  return F<TExprKind::Func>::Entry;
}

// Every argument passed by value (no VAR or FUNC in its effective flags).
inline bool ByValue(std::span<const int> effective) {
  for (int flags : effective) {
    if (flags & (VAR | FUNC)) return false;
  }
  return true;
}

template <TUnaryCompute Compute>
TDirectCall BindUnary(TExprList args, std::span<const int> effective) {
  if (args.size() != 1 || !ByValue(effective)) return nullptr;
  return ForKind<TUnaryEntry<Compute>::template Of>(args[0]->NodeKind());
}

template <TBinaryCompute Compute>
TDirectCall BindBinary(TExprList args, std::span<const int> effective) {
  if (args.size() != 2 || !ByValue(effective)) return nullptr;
  switch (args[0]->NodeKind()) {
    case TExprKind::Const:
      return ForKind<TBinaryEntry<Compute, TExprKind::Const>::template Of>(args[1]->NodeKind());
    case TExprKind::Var:
      return ForKind<TBinaryEntry<Compute, TExprKind::Var>::template Of>(args[1]->NodeKind());
    case TExprKind::Array:
      return ForKind<TBinaryEntry<Compute, TExprKind::Array>::template Of>(args[1]->NodeKind());
    case TExprKind::Func:
      break;
  }
  return ForKind<TBinaryEntry<Compute, TExprKind::Func>::template Of>(args[1]->NodeKind());
}

// A built-in whose arguments all pass by value and whose work is Compute over their values, with a direct
// call for every kind of argument node. Compute's result always fits the declared result type.
template <TUnaryCompute Compute>
class TUnaryFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList args, Variant& result) override { Compute(ValueArg(args, 0), result); }
  TDirectCall Bind(int, TExprList args, std::span<const int> effective) const override {
    return BindUnary<Compute>(args, effective);
  }
};

template <TBinaryCompute Compute>
class TBinaryFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList args, Variant& result) override {
    Compute(ValueArg(args, 0), ValueArg(args, 1), result);
  }
  TDirectCall Bind(int, TExprList args, std::span<const int> effective) const override {
    return BindBinary<Compute>(args, effective);
  }
};

// Whether `node` is a call of the built-in + joining the variable `item` and anything but that variable: the
// assignment of such a call to the same variable appends in place.
bool IsAppendTo(const TExpr& node, const TDataItem& item);
// Whether `node` is element + tail for this very element, its indices constants or variables, and a tail
// that is a constant or another variable: reading them runs no code.
bool IsElementAppendTo(const TExpr& node, const TArrayExpr& element);

// Integer kinds (also the byte and 16-bit ones a host may store).
inline bool IsIntegerValue(const Variant& value) {
  const TVarKind kind = value.Kind();
  return kind == TVarKind::Integer || kind == TVarKind::SmallInt || kind == TVarKind::Byte;
}

// VariantToInteger with the common case inline: the loops of a script spend
// much of their time reading Integers.
inline std::int32_t IntegerOf(const Variant& value) {
  return value.Kind() == TVarKind::Integer ? value.AsInteger() : VariantToInteger(value);
}

// VariantToBoolean with the common case inline: every condition is a
// Boolean.
inline bool BooleanOf(const Variant& value) {
  return value.Kind() == TVarKind::Boolean ? value.AsBoolean() : VariantToBoolean(value);
}

// An operator works on single values: an array operand (which the patterns let through, since an array of
// Integers shares the INTEGER flag) raises "Invalid variant operation", where converting an array for a
// function or a condition raises "Invalid variant type conversion". Asked on the operators' paths for kinds
// other than the usual ones.
inline void RefuseArrayOperand(const Variant& value) {
  if (value.Kind() == TVarKind::Array) throw std::runtime_error(SInvalidOperation);
}

// IntegerOf and BooleanOf for an operator's operand.
inline std::int32_t IntegerOperand(const Variant& value) {
  if (value.Kind() == TVarKind::Integer) return value.AsInteger();
  RefuseArrayOperand(value);
  return VariantToInteger(value);
}

inline bool BooleanOperand(const Variant& value) {
  if (value.Kind() == TVarKind::Boolean) return value.AsBoolean();
  RefuseArrayOperand(value);
  return VariantToBoolean(value);
}

enum class TArithmeticOp { Add, Subtract, Multiply };

// The exact result of +, - or * on two 32-bit integers.
inline std::int64_t ExactIntegerResult(TArithmeticOp op, std::int64_t x, std::int64_t y) {
  return op == TArithmeticOp::Add ? x + y : op == TArithmeticOp::Subtract ? x - y : x * y;
}

// An exact result of two Integers wrapped around to 32 bits.
inline std::int32_t WrapToInteger(std::int64_t exact) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(exact));
}

// +, - or * on two numbers in extended precision, rounded to a Float.
inline double ExtendedResult(TArithmeticOp op, long double x, long double y) {
  return static_cast<double>(op == TArithmeticOp::Add        ? x + y
                             : op == TArithmeticOp::Subtract ? x - y
                                                             : x * y);
}

// Whether div and mod have a result for these Integers: not for a zero divisor, nor for the one quotient
// that does not fit in 32 bits.
inline bool IntegerDivisionDefined(std::int32_t dividend, std::int32_t divisor) {
  return divisor != 0 && !(dividend == INT32_MIN && divisor == -1);
}

// An exact result of two Integers: wrapped around to 32 bits when promote is
// false, as a Float when it does not fit and promote is true.
inline void StoreIntegerResult(std::int64_t exact, bool promote, Variant& result) {
  if (!promote || exact == static_cast<std::int32_t>(exact)) {
    result = Variant(WrapToInteger(exact));
  } else {
    result = Variant(static_cast<double>(exact));
  }
}

// Arithmetic for every pair of values that are not both Integers.
void MixedArithmetic(TArithmeticOp op, const Variant& a, const Variant& b, bool promote, Variant& result);

// +, - and * on two values: two Integers in 32 bits, wrapping around when
// promote is false and giving the exact result as a Float when it is true (the
// value arithmetic of inc, dec and FOR); otherwise in extended precision,
// stored as a Float; two Strings added are joined. Two Integers, what loops
// mostly compute, are handled inline, and so are Floats with Floats or
// Integers, in the same extended precision as every other pair.
template <TArithmeticOp Op>
[[gnu::always_inline]] inline void Arithmetic(const Variant& a, const Variant& b, bool promote,
                                              Variant& result) {
  const TVarKind ka = a.Kind(), kb = b.Kind();
  if (ka == TVarKind::Integer && kb == TVarKind::Integer) {
    StoreIntegerResult(ExactIntegerResult(Op, a.AsInteger(), b.AsInteger()), promote, result);
  } else if ((ka == TVarKind::Double || ka == TVarKind::Integer) &&
             (kb == TVarKind::Double || kb == TVarKind::Integer)) {
    const long double x = ka == TVarKind::Double ? a.AsFloat() : a.AsInteger();
    const long double y = kb == TVarKind::Double ? b.AsFloat() : b.AsInteger();
    result = Variant(ExtendedResult(Op, x, y));
  } else {
    MixedArithmetic(Op, a, b, promote, result);
  }
}

enum class TCompareOp { Greater, Less, Equal, UnEqual, GreaterEqual, LessEqual };

template <TCompareOp Op, class T>
bool Ordered(const T& a, const T& b) {
  if constexpr (Op == TCompareOp::Greater) return a > b;
  if constexpr (Op == TCompareOp::Less) return a < b;
  if constexpr (Op == TCompareOp::Equal) return a == b;
  if constexpr (Op == TCompareOp::UnEqual) return a != b;
  if constexpr (Op == TCompareOp::GreaterEqual) return a >= b;
  return a <= b;
}

// Comparison of every pair of values that are not both Integers.
template <TCompareOp Op>
bool MixedCompare(const Variant& a, const Variant& b);

// Two Integers as 32-bit numbers, two Strings byte by byte (unsigned), two
// Booleans with false < true, anything else as extended floating point (so a
// NaN is unequal to everything, itself included). Two Integers are compared
// inline.
template <TCompareOp Op>
[[gnu::always_inline]] inline bool Compare(const Variant& a, const Variant& b) {
  if (a.Kind() == TVarKind::Integer && b.Kind() == TVarKind::Integer) {
    return Ordered<Op>(a.AsInteger(), b.AsInteger());
  }
  return MixedCompare<Op>(a, b);
}

}  // namespace halvane
