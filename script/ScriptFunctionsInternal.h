// What the groups of built-in functions share: their registration entry
// points (called in the order of the registry) and the value arithmetic and
// comparisons that the operators, inc, dec and FOR all use.
#pragma once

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

enum class TArithmeticOp { Add, Subtract, Multiply };

// +, - and * on two values: two Integers in 32 bits, wrapping around when
// promote is false and giving the exact result as a Float when it is true (the
// value arithmetic of inc, dec and FOR); otherwise in extended precision,
// stored as a Float; two Strings added are joined.
void Arithmetic(TArithmeticOp op, const Variant& a, const Variant& b, bool promote, Variant& result);

enum class TCompareOp { Greater, Less, Equal, UnEqual, GreaterEqual, LessEqual };

// Two Integers as 32-bit numbers, two Strings byte by byte (unsigned), two
// Booleans with false < true, anything else as extended floating point (so a
// NaN is unequal to everything, itself included).
bool Compare(TCompareOp op, const Variant& a, const Variant& b);

}  // namespace halvane
