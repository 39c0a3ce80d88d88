// Comparisons and logic: > < = <> >= <= on numbers, strings and Booleans,
// and not, and, or, xor, which always have both operands evaluated.
#include "script/ScriptFunctionsInternal.h"
#include "script/ScriptOperators.h"

namespace halvane {

// Handles the pairs that Compare does not settle inline. The kinds are tested from the most
// specific to the most general, so only a pair that no earlier test claims is converted to
// floating point.
template <TCompareOp Op>
bool MixedCompare(const Variant& a, const Variant& b) {
  // Arrays are refused before any conversion, so that the script gets the operator's error and not
  // the one for a failed type conversion.
  RefuseArrayOperand(a);
  RefuseArrayOperand(b);
  if (a.Kind() == TVarKind::String && b.Kind() == TVarKind::String) {
    // std::string compares its bytes as unsigned characters.
    return Ordered<Op>(a.AsString().compare(b.AsString()), 0);
  }
  if (a.Kind() == TVarKind::Boolean && b.Kind() == TVarKind::Boolean) {
    return Ordered<Op>(a.AsBoolean(), b.AsBoolean());
  }
  // Reached when a SmallInt or Byte is involved, since Compare has already taken two Integers.
  if (IsIntegerValue(a) && IsIntegerValue(b)) return Ordered<Op>(IntegerOf(a), IntegerOf(b));
  // Integer 2 < Float 2.5 is compared here as 2.0 < 2.5, giving true.
  return Ordered<Op>(VariantToFloat(a), VariantToFloat(b));
}

// The template's body is visible only in this file, so each operator that Compare uses elsewhere
// must be instantiated here to link.
template bool MixedCompare<TCompareOp::Greater>(const Variant&, const Variant&);
template bool MixedCompare<TCompareOp::Less>(const Variant&, const Variant&);
template bool MixedCompare<TCompareOp::Equal>(const Variant&, const Variant&);
template bool MixedCompare<TCompareOp::UnEqual>(const Variant&, const Variant&);
template bool MixedCompare<TCompareOp::GreaterEqual>(const Variant&, const Variant&);
template bool MixedCompare<TCompareOp::LessEqual>(const Variant&, const Variant&);

void RegisterComparisonFunctions(TFuncs& funcs) {
  // Order sets the pattern numbers: MULT 0, STRING 1, BOOLEAN 2.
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
