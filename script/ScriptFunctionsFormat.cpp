// Texts from values and the clock: format, now, formatdatetime, copyright.
#include <array>
#include <vector>

#include "script/ScriptDateTime.h"
#include "script/ScriptFormat.h"
#include "script/ScriptFunctionsInternal.h"

namespace halvane {

namespace {

// Sorts by TypeOfValue, so the value is converted according to its script type. A type without a
// case here, such as BOOLEAN, yields an empty monostate and no error at this point.
TFormatArg FormatArgOf(const Variant& value) {
  switch (TypeOfValue(value)) {
    case INTEGER:
      return VariantToInteger(value);
    case FLOAT:
      return VariantToFloat(value);
    case STRING:
      // A view, not a copy: the Variant must stay alive and unchanged until the text has been
      // built.
      return std::string_view(value.AsString());
    default:
      return std::monostate{};
  }
}

// format(pattern, value, ...): one piece of the pattern per value.
class TFormatFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList args, Variant& result) override {
    // The values are read in place; scratch only holds those that are not
    // constants. Up to inlineCount values need no allocation beyond the text.
    constexpr std::size_t inlineCount = 8;
    // The first argument is the pattern: a call with a pattern and two values has three arguments
    // and a count of 2.
    const std::size_t count = args.size() - 1;
    std::array<Variant, inlineCount> inlineScratch;
    std::array<TFormatArg, inlineCount> inlineValues;
    std::vector<Variant> heapScratch;
    std::vector<TFormatArg> heapValues;
    // Eight values still fit inline; a ninth moves all of them to the heap. Both vectors get their
    // full size before any value is read, because growing later could move strings that the views
    // already point into.
    if (count > inlineCount) {
      heapScratch.resize(count);
      heapValues.resize(count);
    }
    const std::span<Variant> scratch = count > inlineCount ? std::span<Variant>(heapScratch)
                                                           : std::span<Variant>(inlineScratch.data(), count);
    const std::span<TFormatArg> values = count > inlineCount
                                             ? std::span<TFormatArg>(heapValues)
                                             : std::span<TFormatArg>(inlineValues.data(), count);
    // Each value has its own scratch slot. With one shared slot, computing the second value would
    // overwrite a string that the first one's view still refers to.
    for (std::size_t i = 0; i < count; ++i) values[i] = FormatArgOf(args[i + 1]->ValueOf(scratch[i]));
    // Evaluated after the values, and kept in a named Variant that outlives the FormatPieces call
    // reading its string.
    Variant patternValue;
    result = Variant(FormatPieces(args[0]->ValueOf(patternValue).AsString(), values));
  }
};

class TNowFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList, Variant& result) override { result = Variant(Now()); }
};

class TFormatDateTimeFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList args, Variant& result) override {
    // Two scratch Variants because pattern is a reference that may point into the first;
    // evaluating the time into the same one would change the pattern before it is used.
    Variant patternValue, timeValue;
    const std::string& pattern = args[0]->ValueOf(patternValue).AsString();
    const double time = static_cast<double>(VariantToFloat(args[1]->ValueOf(timeValue)));
    result = Variant(FormatDateTime(pattern, time));
  }
};

class TCopyrightFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList, Variant& result) override {
    result = Variant("Halvane script engine (c) the Halvane developers");
  }
};

}  // namespace

void RegisterFormatFunctions(TFuncs& funcs) {
  RegisterBuiltin<TFormatFunc>(funcs, "format", STRING, {{STRING, ADD | OPEN}});
  // The inner braces matter: {{}} registers one pattern that takes no arguments, whereas an empty
  // outer list would register no pattern at all.
  RegisterBuiltin<TNowFunc>(funcs, "now", FLOAT, {{}});
  RegisterBuiltin<TFormatDateTimeFunc>(funcs, "formatdatetime", STRING, {{STRING, FLOAT}});
  RegisterBuiltin<TCopyrightFunc>(funcs, "copyright", STRING, {{}});
}

}  // namespace halvane
