// The built-in operators and the assignment, as classes of their own: the built-ins register them, and the
// fast path knows them by their class. Used by the built-ins and the flat code.
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "script/ScriptFunctionsInternal.h"

namespace halvane {

[[gnu::always_inline]] inline void Negate(const Variant& value, Variant& result) {
  if (IsIntegerValue(value)) {
    result = Variant(WrapToInteger(-static_cast<std::int64_t>(IntegerOf(value))));
  } else {
    RefuseArrayOperand(value);
    result = Variant(static_cast<double>(-VariantToFloat(value)));
  }
}
using TNegFunc = TUnaryFunc<&Negate>;

// +, - and * as operators: two Integers wrap around to 32 bits.
template <TArithmeticOp Op>
[[gnu::always_inline]] inline void Wrapping(const Variant& a, const Variant& b, Variant& result) {
  Arithmetic<Op>(a, b, false, result);
}
using TAddFunc = TBinaryFunc<&Wrapping<TArithmeticOp::Add>>;
using TSubFunc = TBinaryFunc<&Wrapping<TArithmeticOp::Subtract>>;
using TMulFunc = TBinaryFunc<&Wrapping<TArithmeticOp::Multiply>>;

inline void Divide(const Variant& a, const Variant& b, Variant& result) {
  RefuseArrayOperand(a);
  RefuseArrayOperand(b);
  result = Variant(static_cast<double>(VariantToFloat(a) / VariantToFloat(b)));
}
using TDivideFunc = TBinaryFunc<&Divide>;

enum class TIntegerOp { Div, Mod };

// Truncating division; the remainder has the dividend's sign.
template <TIntegerOp Op>
[[gnu::always_inline]] inline void IntegerDivision(const Variant& dividend, const Variant& divisor,
                                                   Variant& result) {
  const std::int32_t a = IntegerOperand(dividend);
  const std::int32_t b = IntegerOperand(divisor);
  if (b == 0) throw std::runtime_error("Division by zero");
  // The one quotient that does not fit in 32 bits; the processor traps on it.
  if (a == std::numeric_limits<std::int32_t>::min() && b == -1) throw std::runtime_error("Integer overflow");
  result = Variant(Op == TIntegerOp::Div ? a / b : a % b);
}
using TDivFunc = TBinaryFunc<&IntegerDivision<TIntegerOp::Div>>;
using TModFunc = TBinaryFunc<&IntegerDivision<TIntegerOp::Mod>>;

template <TCompareOp Op>
[[gnu::always_inline]] inline void Comparison(const Variant& a, const Variant& b, Variant& result) {
  result = Variant(Compare<Op>(a, b));
}
using TGreaterFunc = TBinaryFunc<&Comparison<TCompareOp::Greater>>;
using TLessFunc = TBinaryFunc<&Comparison<TCompareOp::Less>>;
using TEqualFunc = TBinaryFunc<&Comparison<TCompareOp::Equal>>;
using TUnEqualFunc = TBinaryFunc<&Comparison<TCompareOp::UnEqual>>;
using TGreaterEqualFunc = TBinaryFunc<&Comparison<TCompareOp::GreaterEqual>>;
using TLessEqualFunc = TBinaryFunc<&Comparison<TCompareOp::LessEqual>>;

[[gnu::always_inline]] inline void Not(const Variant& value, Variant& result) {
  result = Variant(!BooleanOperand(value));
}
using TNotFunc = TUnaryFunc<&Not>;

enum class TLogicOp { And, Or, Xor };

// Both operands were evaluated before the call: there is no short cut.
template <TLogicOp Op>
[[gnu::always_inline]] inline void Logic(const Variant& first, const Variant& second, Variant& result) {
  const bool a = BooleanOperand(first);
  const bool b = BooleanOperand(second);
  result = Variant(Op == TLogicOp::And ? a && b : Op == TLogicOp::Or ? a || b : a != b);
}
using TAndFunc = TBinaryFunc<&Logic<TLogicOp::And>>;
using TOrFunc = TBinaryFunc<&Logic<TLogicOp::Or>>;
using TXorFunc = TBinaryFunc<&Logic<TLogicOp::Xor>>;

// Assigns its second argument to its first, a variable or an array element; defined with the statements.
class TSetFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList args, Variant&) override;
  TDirectCall Bind(int, TExprList args, std::span<const int>) const override;
};

}  // namespace halvane
