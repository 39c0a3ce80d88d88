// String functions: length, insert, delete, copy, pos, and the Integer
// conversions StrToInt and IntToStr. Positions count from 1.
#include <algorithm>
#include <cstdint>
#include <string>

#include "script/ScriptFormat.h"
#include "script/ScriptFunctionsInternal.h"

namespace halvane {

namespace {

TVarExpr& VarNode(TExpr* node) {
  return *static_cast<TVarExpr*>(node);
}

// Pattern 0 takes anything marked as an array, which includes an element of
// one: a String element gives its length like pattern 1.
class TLengthFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList args, Variant& result) override {
    const Variant& value = ValueArg(args, 0);
    if (value.Kind() == TVarKind::Array) {
      result = Variant(value.AsArray().HighBound(0) + 1);
    } else if (value.Kind() == TVarKind::String) {
      result = Variant(static_cast<std::int32_t>(value.AsString().size()));
    } else {
      throw std::runtime_error(SInvalidOperation);
    }
  }
};

// insert(source, target, index): index < 1 counts as 1, one beyond the end
// appends.
class TInsertFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList args, Variant&) override {
    Variant sourceValue, targetValue, indexValue;
    const std::string& source = args[0]->ValueOf(sourceValue).AsString();
    TVarExpr& target = VarNode(args[1]);
    // A plain variable's string changes in place (copied first when shared), so that inserting is as
    // cheap as what it inserts; the source was computed before the call and holds a share of its own.
    const bool inPlace = detail::callCachesEnabled && target.IsPlainVariable();
    const Variant& held = inPlace ? target.HeldValue() : (target.EvalNode(targetValue), targetValue);
    const std::size_t length = held.AsString().size();
    const std::int64_t index = IntegerOf(args[2]->ValueOf(indexValue));
    if (source.empty()) return;
    CheckStringLength(length + source.size());
    const std::size_t at = index < 1 ? 0 : std::min<std::uint64_t>(index - 1, length);
    if (inPlace) {
      target.Item->Value.MutableString().insert(at, source);
      return;
    }
    std::string text = held.AsString();
    text.insert(at, source);
    target.AssignNode(Variant(std::move(text)));
  }
};

// delete(target, index, count): nothing outside the text or for count <= 0.
class TDeleteFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList args, Variant&) override {
    Variant targetValue, indexValue, countValue;
    TVarExpr& target = VarNode(args[0]);
    target.EvalNode(targetValue);
    std::string text = targetValue.AsString();
    const std::int64_t index = IntegerOf(args[1]->ValueOf(indexValue));
    const std::int64_t count = IntegerOf(args[2]->ValueOf(countValue));
    if (index < 1 || index > static_cast<std::int64_t>(text.size()) || count <= 0) return;
    text.erase(index - 1, count);
    target.AssignNode(Variant(std::move(text)));
  }
};

// copy(s, index, count): index < 1 counts as 1 without shortening count.
class TCopyFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList args, Variant& result) override {
    const std::string& text = ValueArg(args, 0).AsString();
    const std::int64_t index = std::max<std::int64_t>(IntegerOf(ValueArg(args, 1)), 1);
    const std::int64_t count = IntegerOf(ValueArg(args, 2));
    if (index > static_cast<std::int64_t>(text.size()) || count < 0) {
      result = Variant(std::string());
      return;
    }
    // The text may be a constant of any length, or a value a host made.
    const std::size_t length = std::min<std::uint64_t>(count, text.size() - (index - 1));
    CheckStringLength(length);
    result = Variant(text.substr(index - 1, length));
  }
};

class TPosFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList args, Variant& result) override {
    const std::string& sub = ValueArg(args, 0).AsString();
    const std::string& text = ValueArg(args, 1).AsString();
    const std::size_t at = sub.empty() ? std::string::npos : text.find(sub);
    result = Variant(at == std::string::npos ? 0 : static_cast<std::int32_t>(at + 1));
  }
};

class TStrToIntFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList args, Variant& result) override {
    Variant scratch;
    result = Variant(StrToInt(args[0]->ValueOf(scratch).AsString()));
  }
};

class TIntToStrFunc final : public TFunction {
 public:
  using TFunction::TFunction;
  void Eval(int, TExprList args, Variant& result) override {
    Variant scratch;
    result = Variant(IntToStr(IntegerOf(args[0]->ValueOf(scratch))));
  }
};

}  // namespace

void RegisterStringFunctions(TFuncs& funcs) {
  RegisterBuiltin<TLengthFunc>(funcs, "length", INTEGER, {{ARRAY | ALL}, {STRING}});
  RegisterBuiltin<TInsertFunc>(funcs, "insert", VOID, {{STRING, VAR | STRING, INTEGER}});
  RegisterBuiltin<TDeleteFunc>(funcs, "delete", VOID, {{VAR | STRING, INTEGER, INTEGER}});
  RegisterBuiltin<TCopyFunc>(funcs, "copy", STRING, {{STRING, INTEGER, INTEGER}});
  RegisterBuiltin<TPosFunc>(funcs, "pos", INTEGER, {{STRING, STRING}});
  RegisterBuiltin<TStrToIntFunc>(funcs, "StrToInt", INTEGER, {{STRING}});
  RegisterBuiltin<TIntToStrFunc>(funcs, "IntToStr", STRING, {{INTEGER}});
}

}  // namespace halvane
