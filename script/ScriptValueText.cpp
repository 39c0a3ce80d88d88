/*
 * Writes script values as text, appended to a string or handed out in pieces. Arrays go through
 * WriteValueText, which calls itself for the elements, and AppendSingleText words the numbers and
 * Booleans on both paths; VariantToString refuses arrays and values of type VOID before using
 * them.
 */
#include "script/ScriptValueText.h"

#include <stdexcept>

#include "script/ScriptFormat.h"

namespace halvane {

namespace {

// A value that is no array.
void AppendSingleText(std::string& out, const Variant& value) {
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
    default:
      break;  // an empty value prints nothing
  }
}

}  // namespace

void WriteValueText(const Variant& value, const std::function<void(std::string_view)>& write) {
  // Hands the string over directly, without building a second text of the same length first.
  if (value.Kind() == TVarKind::String) {
    write(value.AsString());
    return;
  }
  if (value.Kind() != TVarKind::Array) {
    std::string text;
    AppendSingleText(text, value);
    write(text);
    return;
  }
  // Not a console form: the elements in storage order, first index fastest.
  const TVariantArray& array = value.AsArray();
  write("[");
  // An empty element still gets its separator, so 1, an empty value and 2 print as "[1, , 2]".
  for (size_t n = 0; n < array.ElementCount(); ++n) {
    if (n > 0) write(", ");
    WriteValueText(array.Element(n), write);
  }
  write("]");
}

void AppendValueText(std::string& out, const Variant& value) {
  if (value.Kind() != TVarKind::Array) return AppendSingleText(out, value);
  WriteValueText(value, [&out](std::string_view text) { out += text; });
}

std::string VariantToString(const Variant& value) {
  if (value.Kind() == TVarKind::String) return value.AsString();
  // This test has to come first, because AppendValueText accepts such values and would return a
  // bracketed list or an empty text.
  if (value.Kind() == TVarKind::Array || TypeOfValue(value) == VOID)
    throw std::runtime_error(SInvalidConversion);
  std::string text;
  AppendValueText(text, value);
  return text;
}

}  // namespace halvane
