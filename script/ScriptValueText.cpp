#include "script/ScriptValueText.h"

#include <stdexcept>

#include "script/ScriptFormat.h"

namespace halvane {

void AppendValueText(std::string& out, const Variant& value) {
  switch (value.Kind()) {
    case TVarKind::Boolean:
      out += value.AsBoolean() ? "True" : "False";
      break;
    case TVarKind::Byte:
    case TVarKind::SmallInt:
    case TVarKind::Integer:
      out += IntToStr(VariantToInteger(value));
      break;
    case TVarKind::Single:
    case TVarKind::Double:
    case TVarKind::Currency:
      AppendFloat(out, VariantToFloat(value));
      break;
    case TVarKind::String:
      out += value.AsString();
      break;
    case TVarKind::Array: {
      // Not a console form: the elements in storage order, first index fastest.
      const TVariantArray& array = value.AsArray();
      out += '[';
      for (size_t n = 0; n < array.ElementCount(); ++n) {
        if (n > 0) out += ", ";
        AppendValueText(out, array.Element(n));
      }
      out += ']';
      break;
    }
    default:
      break;  // an empty value prints nothing
  }
}

std::string VariantToString(const Variant& value) {
  if (value.Kind() == TVarKind::String) return value.AsString();
  if (value.Kind() == TVarKind::Array || TypeOfValue(value) == VOID)
    throw std::runtime_error(SInvalidConversion);
  std::string text;
  AppendValueText(text, value);
  return text;
}

}  // namespace halvane
