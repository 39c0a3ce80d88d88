// What the groups of built-in functions share: their registration entry
// points (called in the order of the registry) and the value arithmetic and
// comparisons that the operators, inc, dec and FOR all use.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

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

enum class TArithmeticOp { Add, Subtract, Multiply };

// The exact result of +, - or * on two 32-bit integers.
inline std::int64_t ExactIntegerResult(TArithmeticOp op, std::int64_t x, std::int64_t y) {
  return op == TArithmeticOp::Add ? x + y : op == TArithmeticOp::Subtract ? x - y : x * y;
}

// An exact result of two Integers: wrapped around to 32 bits when promote is
// false, as a Float when it does not fit and promote is true.
inline void StoreIntegerResult(std::int64_t exact, bool promote, Variant& result) {
  if (!promote || exact == static_cast<std::int32_t>(exact)) {
    result = Variant(static_cast<std::int32_t>(static_cast<std::uint32_t>(exact)));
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
// mostly compute, are handled inline.
template <TArithmeticOp Op>
void Arithmetic(const Variant& a, const Variant& b, bool promote, Variant& result) {
  if (a.Kind() == TVarKind::Integer && b.Kind() == TVarKind::Integer) {
    StoreIntegerResult(ExactIntegerResult(Op, a.AsInteger(), b.AsInteger()), promote, result);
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
bool Compare(const Variant& a, const Variant& b) {
  if (a.Kind() == TVarKind::Integer && b.Kind() == TVarKind::Integer) {
    return Ordered<Op>(a.AsInteger(), b.AsInteger());
  }
  return MixedCompare<Op>(a, b);
}

}  // namespace halvane
