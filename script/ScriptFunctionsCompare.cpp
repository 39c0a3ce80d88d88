// Comparisons and logic: > < = <> >= <= on numbers, strings and Booleans,
// and not, and, or, xor, which always have both operands evaluated.
#include "script/ScriptFunctionsInternal.h"

namespace halvane {

namespace {

template <TCompareOp Op>
[[gnu::always_inline]] inline void Comparison(const Variant& a, const Variant& b, Variant& result) {
  result = Variant(Compare<Op>(a, b));
}
using TGreaterFunc = TBinaryFunc<&Comparison<TCompareOp::Greater>, TFlatOp::Greater>;
using TLessFunc = TBinaryFunc<&Comparison<TCompareOp::Less>, TFlatOp::Less>;
using TEqualFunc = TBinaryFunc<&Comparison<TCompareOp::Equal>, TFlatOp::Equal>;
using TUnEqualFunc = TBinaryFunc<&Comparison<TCompareOp::UnEqual>, TFlatOp::UnEqual>;
using TGreaterEqualFunc = TBinaryFunc<&Comparison<TCompareOp::GreaterEqual>, TFlatOp::GreaterEqual>;
using TLessEqualFunc = TBinaryFunc<&Comparison<TCompareOp::LessEqual>, TFlatOp::LessEqual>;

[[gnu::always_inline]] inline void Not(const Variant& value, Variant& result) {
  result = Variant(!BooleanOperand(value));
}
using TNotFunc = TUnaryFunc<&Not, TFlatOp::Not>;

enum class TLogicOp { And, Or, Xor };

// Both operands were evaluated before the call: there is no short cut.
template <TLogicOp Op>
[[gnu::always_inline]] inline void Logic(const Variant& first, const Variant& second, Variant& result) {
  const bool a = BooleanOperand(first);
  const bool b = BooleanOperand(second);
  result = Variant(Op == TLogicOp::And ? a && b : Op == TLogicOp::Or ? a || b : a != b);
}
using TAndFunc = TBinaryFunc<&Logic<TLogicOp::And>, TFlatOp::And>;
using TOrFunc = TBinaryFunc<&Logic<TLogicOp::Or>, TFlatOp::Or>;
using TXorFunc = TBinaryFunc<&Logic<TLogicOp::Xor>, TFlatOp::Xor>;

}  // namespace

template <TCompareOp Op>
bool MixedCompare(const Variant& a, const Variant& b) {
  RefuseArrayOperand(a);
  RefuseArrayOperand(b);
  if (a.Kind() == TVarKind::String && b.Kind() == TVarKind::String) {
    // std::string compares its bytes as unsigned characters.
    return Ordered<Op>(a.AsString().compare(b.AsString()), 0);
  }
  if (a.Kind() == TVarKind::Boolean && b.Kind() == TVarKind::Boolean) {
    return Ordered<Op>(a.AsBoolean(), b.AsBoolean());
  }
  if (IsIntegerValue(a) && IsIntegerValue(b)) return Ordered<Op>(IntegerOf(a), IntegerOf(b));
  return Ordered<Op>(VariantToFloat(a), VariantToFloat(b));
}

template bool MixedCompare<TCompareOp::Greater>(const Variant&, const Variant&);
template bool MixedCompare<TCompareOp::Less>(const Variant&, const Variant&);
template bool MixedCompare<TCompareOp::Equal>(const Variant&, const Variant&);
template bool MixedCompare<TCompareOp::UnEqual>(const Variant&, const Variant&);
template bool MixedCompare<TCompareOp::GreaterEqual>(const Variant&, const Variant&);
template bool MixedCompare<TCompareOp::LessEqual>(const Variant&, const Variant&);

void RegisterComparisonFunctions(TFuncs& funcs) {
  const std::initializer_list<std::initializer_list<int>> patterns = {
      {MULT, MULT}, {STRING, STRING}, {BOOLEAN, BOOLEAN}};
  RegisterBuiltin<TGreaterFunc>(funcs, ">", BOOLEAN, patterns);
  RegisterBuiltin<TLessFunc>(funcs, "<", BOOLEAN, patterns);
  RegisterBuiltin<TEqualFunc>(funcs, "=", BOOLEAN, patterns);
  RegisterBuiltin<TUnEqualFunc>(funcs, "<>", BOOLEAN, patterns);
  RegisterBuiltin<TGreaterEqualFunc>(funcs, ">=", BOOLEAN, patterns);
  RegisterBuiltin<TLessEqualFunc>(funcs, "<=", BOOLEAN, patterns);
  RegisterBuiltin<TNotFunc>(funcs, "not", BOOLEAN, {{BOOLEAN}});
  RegisterBuiltin<TAndFunc>(funcs, "and", BOOLEAN, {{BOOLEAN, BOOLEAN}});
  RegisterBuiltin<TOrFunc>(funcs, "or", BOOLEAN, {{BOOLEAN, BOOLEAN}});
  RegisterBuiltin<TXorFunc>(funcs, "xor", BOOLEAN, {{BOOLEAN, BOOLEAN}});
}

}  // namespace halvane
