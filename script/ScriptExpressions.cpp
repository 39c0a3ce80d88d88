#include "script/ScriptExpressions.h"

#include <array>
#include <limits>
#include <typeinfo>

#include "script/ScriptExceptions.h"
#include "script/ScriptFlatCode.h"
#include "script/ScriptHost.h"
#include "script/ScriptRegistry.h"
#include "script/ScriptStack.h"

namespace halvane {

namespace {

constexpr const char* SNotDefined = "Variable %s is not defined.";
constexpr const char* SExpectsType = "Variable %s expects type %s instead of type %s.";

// Dimensions an array may have; the index values of one element access are kept on the stack.
constexpr size_t kMaxIndices = 64;

}  // namespace

bool detail::callCachesEnabled = true;

void SetCallCaches(bool enabled) {
  detail::callCachesEnabled = enabled;
}

TDataItem::TDataItem(std::string_view name) : Name(UpperCase(name)) {}

void TDataItem::SetValue(const Variant&) {}

void TDataItem::Clear() {}

TConstant::TConstant(std::string_view name, const Variant& value) : TDataItem(name) {
  TConstant::SetValue(value);
}

void TConstant::SetValue(const Variant& value) {
  TypeFlags = TypeOfValue(value);
  Value = value;
}

TVariable::TVariable(std::string_view name) : TDataItem(name) {
  TypeFlags = VAR | VOID;
}

// A copy into the value held before reuses its storage: a String variable assigned in a loop keeps its
// buffer.
void TVariable::SetValue(const Variant& value) {
  TypeFlags = TypeOfValue(value) | VAR;
  Value = value;
}

void TVariable::Clear() {
  Value.Clear();
  TypeFlags = VAR | VOID;
}

TExpr::TExpr(TExprKind kind, int position) : Position(position), kind_(kind) {}

std::string_view TExpr::Name() const {
  switch (kind_) {
    case TExprKind::Const:
      break;
    case TExprKind::Var:
    case TExprKind::Array:
      return static_cast<const TVarExpr*>(this)->Item->Name;
    case TExprKind::Func:
      return static_cast<const TFuncExpr*>(this)->Func->Name();
  }
  return {};
}

TConstExpr::TConstExpr(Variant value, int position)
    : TExpr(TExprKind::Const, position), Value(std::move(value)) {}

TVarExpr::TVarExpr(int position, TDataItem* item) : TVarExpr(TExprKind::Var, position, item) {}

TVarExpr::TVarExpr(TExprKind kind, int position, TDataItem* item) : TExpr(kind, position), Item(item) {}

bool TVarExpr::IsPlainVariable() const {
  return NodeKind() == TExprKind::Var && typeid(*Item) == typeid(TVariable);
}

void TVarExpr::RaiseNotDefined() const {
  throw ERuntimeError(FillMessage(SNotDefined, {Item->Name}), Position);
}

void TVarExpr::RaiseExpectsType(const Variant& value) const {
  constexpr int shown = ARRAY | ValueMask;
  throw ERTE(FillMessage(
      SExpectsType, {Item->Name, TypeName(Item->TypeFlags & shown), TypeName(TypeOfValue(value) & shown)}));
}

void TVarExpr::ResizeArray(int high) {
  if (Item->TypeFlags & VOID) throw ERTE(FillMessage(SNotDefined, {Item->Name}));
  if (Item->Value.Kind() != TVarKind::Array) throw std::runtime_error(SInvalidOperation);
  if (high < -1 || high == std::numeric_limits<int>::max()) throw std::runtime_error(SArrayCreateError);
  Item->Value.MutableArray().ResizeLast(high + 1);
}

TArrayExpr::TArrayExpr(int position, TDataItem* item) : TVarExpr(TExprKind::Array, position, item) {}

void TArrayExpr::AddIndex(std::unique_ptr<TExpr> index) {
  Indices.push_back(std::move(index));
}

void TArrayExpr::CheckDimensions() const {
  const bool fits = !(Item->TypeFlags & VOID) && Item->Value.Kind() == TVarKind::Array &&
                    static_cast<size_t>(Item->Value.AsArray().DimCount()) == Indices.size();
  if (!fits) RaiseDimensions();
}

void TArrayExpr::RaiseDimensions() const {
  if (Item->TypeFlags & VOID) throw ERTE(FillMessage(SNotDefined, {Item->Name}));
  const int dimensions = Item->Value.Kind() == TVarKind::Array ? Item->Value.AsArray().DimCount() : 0;
  throw ERTE(FillMessage("Bad number of indices (%d instead of %d)",
                         {std::to_string(Indices.size()), std::to_string(dimensions)}));
}

size_t TArrayExpr::FlatIndex() {
  auto outOfBounds = [](int index, size_t dimension, int high) {
    return ERTE(FillMessage("Array index (%d) out of bounds (dimension %d has bounds [0..%d])",
                            {std::to_string(index), std::to_string(dimension + 1), std::to_string(high)}));
  };
  CheckDimensions();
  std::array<int, kMaxIndices> values;
  bool ranCode = false;
  for (size_t d = 0; d < Indices.size(); ++d) {
    TExpr& indexNode = *Indices[d];
    Variant scratch;
    const Variant& indexValue = indexNode.ValueOf(scratch);
    const int index =
        indexValue.Kind() == TVarKind::Integer ? indexValue.AsInteger() : VariantToInteger(indexValue);
    // An index expression may call a host command that changes the variable, so look at it anew.
    if (indexNode.NodeKind() == TExprKind::Func || indexNode.NodeKind() == TExprKind::Array) {
      ranCode = true;
      CheckDimensions();
    }
    const int high = Item->Value.AsArray().HighBound(static_cast<int>(d));
    if (index > high || index < 0) throw outOfBounds(index, d, high);
    values[d] = index;
  }
  // The element's number by the array as it is now, after every index expression has run; an index that
  // ran no code leaves the bounds checked above as they are.
  const TVariantArray& array = Item->Value.AsArray();
  if (!ranCode && Indices.size() == 1) return static_cast<size_t>(values[0]);
  size_t n = 0, m = 1;
  for (size_t d = 0; d < Indices.size(); ++d) {
    const int high = array.HighBound(static_cast<int>(d));
    if (values[d] > high) throw outOfBounds(values[d], d, high);
    n += static_cast<size_t>(values[d]) * m;
    m *= static_cast<size_t>(high) + 1;
  }
  return n;
}

size_t TArrayExpr::SelectElement() {
  if (ScriptHostTerminated()) throw EStop();
  try {
    return FlatIndex();
  } catch (const ERuntimeError&) {
    throw;
  } catch (const std::exception& e) {
    throw ERuntimeError(MessageOf(e), Position);
  }
}

void TArrayExpr::Eval(Variant& value) {
  const size_t n = SelectElement();  // before the array is looked at: it checks that there is one
  value = Item->Value.AsArray().Element(n);
}

void TArrayExpr::Assign(const Variant& value) {
  try {
    CheckDimensions();
    const int valueFlags = TypeOfValue(value);
    if ((valueFlags & Item->TypeFlags & BasicMask) == 0) {
      throw ERTE(FillMessage(SExpectsType,
                             {Item->Name, TypeName(Item->TypeFlags & ValueMask), TypeName(valueFlags)}));
    }
    const size_t n = FlatIndex();
    Item->Value.MutableArray().SetElement(n, value);
  } catch (const ERuntimeError&) {
    throw;
  } catch (const std::exception& e) {
    throw ERuntimeError(MessageOf(e), Position);
  }
}

void TCallSite::RecordFlags() {
  for (TWatched& watched : Near) watched.Matched = *watched.TypeFlags;
  for (TWatched& watched : Watched) watched.Matched = *watched.TypeFlags;
}

void TCallSite::Prepare(TExprList args) {
  const size_t count = args.size();
  Args = args;
  flags_.assign(2 * count, 0);
  Passed.clear();
  Eager.clear();
  Wrapped.clear();  // sized at the first match that computes an argument before the call
  Watched.clear();
  size_t watched = 0;
  for (TExpr* arg : args) {
    if (arg->NodeKind() == TExprKind::Var || arg->NodeKind() == TExprKind::Array) ++watched;
  }
  FewWatched = watched <= 2;
  Near[0] = Near[1] = {&kNoFlags, 0};
  size_t near = 0;
  for (TExpr* arg : args) {
    const TExprKind kind = arg->NodeKind();
    if (kind != TExprKind::Var && kind != TExprKind::Array) continue;
    const TWatched entry{&static_cast<TVarExpr*>(arg)->Item->TypeFlags, 0};
    if (FewWatched) {
      Near[near++] = entry;
    } else {
      Watched.push_back(entry);
    }
  }
  Pattern = -1;
  Cached = false;
  Direct = nullptr;
}

TFuncExpr::TFuncExpr(TFuncs& funcs, int position, std::string_view name)
    : TExpr(TExprKind::Func, position), Func(funcs.Find(UpperCase(name))) {
  if (!Func) throw ESyntaxError(FillMessage("Function %s is not defined", {UpperCase(name)}), position);
  ResultType = Func->ResultType();
}

// A long operator chain is a deep tree. Its calls are freed one after another rather than each inside its
// parent's destructor: a call's arguments that are calls wait in a list linked through the calls themselves,
// so that freeing a tree of any depth neither recurses nor allocates (it may run when memory has run out).
TFuncExpr::~TFuncExpr() {
  TFuncExpr* pending = nullptr;
  const auto takeArgs = [&pending](TFuncExpr& call) {
    for (TExpr* arg : call.argList_) {
      if (arg->NodeKind() == TExprKind::Func) {
        TFuncExpr* inner = static_cast<TFuncExpr*>(arg);
        inner->nextToFree_ = pending;
        pending = inner;
      } else {
        delete arg;
      }
    }
    call.argList_.clear();
  };
  takeArgs(*this);
  while (pending) {
    TFuncExpr* call = pending;
    pending = call->nextToFree_;
    takeArgs(*call);
    delete call;  // with no arguments left
  }
}

// The site is prepared at the first call rather than here, so that building a call of n arguments costs n.
void TFuncExpr::AddArg(std::unique_ptr<TExpr> arg) {
  if (!arg) return;
  argList_.push_back(arg.get());
  static_cast<void>(arg.release());  // the list owns it now
}

void TFuncExpr::Eval(Variant& value) {
  if (StackIsLow()) return WithFreshStack([&] { Eval(value); });  // a long operator chain is a deep tree
  RunCall(value);
}

void TFuncExpr::CallGeneral(Variant& value) {
  if (!site_.PreparedFor(argList_)) site_.Prepare(argList_);
  Func->CallOnSite(argList_, value, site_);
}

void TFuncExpr::RethrowAsCall() const {
  try {
    throw;
  } catch (const EBreak&) {
    throw;
  } catch (const EContinue&) {
    throw;
  } catch (const EExit&) {
    throw;
  } catch (const EStop&) {
    throw ERuntimeError(SScriptStopped, Position);
  } catch (const ERuntimeError&) {
    throw;
  } catch (const std::exception& e) {
    throw ERuntimeError(MessageOf(e), Position);
  }
}

}  // namespace halvane
