#include "script/ScriptExpressions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <typeinfo>

#include "script/ScriptExceptions.h"
#include "script/ScriptFlatCode.h"
#include "script/ScriptHost.h"
#include "script/ScriptRegistry.h"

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

TExpr::TExpr(TExprKind kind, int position) : Position(position), kind_(kind) {}

void TExpr::operator delete(TExpr* node, std::destroying_delete_t) {
  const bool inArena = node->inArena_;
  node->~TExpr();
  if (!inArena) ::operator delete(node);
}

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

TCallSite::TCallSite() = default;

TCallSite::~TCallSite() = default;

TCallSite::TStorage& TCallSite::Storage() {
  if (!more_) more_ = std::make_unique<TStorage>();
  return *more_;
}

bool TCallSite::LongListHolds() const {
  for (const TWatched& watched : more_->Watched) {
    if (*watched.TypeFlags != watched.Matched) return false;
  }
  return true;
}

std::span<int> TCallSite::LongFlags(size_t count) {
  std::vector<int>& flags = Storage().Flags;
  flags.resize(count);
  return flags;
}

void TCallSite::TakeComputed(TExprList args, std::span<const int> effective) {
  const auto passedAsItIs = [&](size_t j) {
    return (effective[j] & (VAR | FUNC)) || args[j]->NodeKind() == TExprKind::Const;
  };
  size_t first = 0;
  while (first < args.size() && passedAsItIs(first)) ++first;
  if (more_) {
    more_->Passed.clear();  // the call's own nodes, unless one of them is computed before the call
    more_->Eager.clear();
  }
  EagerReady = true;
  OwnNodes = first == args.size();
  if (OwnNodes) return;
  TStorage& storage = Storage();
  storage.Passed.assign(args.begin(), args.end());
  if (storage.Wrapped.empty()) storage.Wrapped.resize(args.size());
  for (size_t j = first; j < args.size(); ++j) {
    if (passedAsItIs(j)) continue;
    if (!storage.Wrapped[j]) storage.Wrapped[j] = std::make_unique<TConstExpr>(Variant(), -1);
    TConstExpr& wrapped = *storage.Wrapped[j];
    wrapped.Position = args[j]->Position;  // a computed value keeps its node's position
    storage.Passed[j] = &wrapped;
    storage.Eager.push_back({args[j], &wrapped.Value});
  }
}

bool TCallSite::KeptNearMatch(int (&flags)[2]) const {
  if (!Cached || !FewWatched) return false;
  flags[0] = matched_[0];
  flags[1] = matched_[1];
  return true;
}

void TCallSite::RecordFlags() {
  for (int i = 0; i < 2; ++i) matched_[i] = *near_[i];
  if (FewWatched) return;
  for (TWatched& watched : more_->Watched) watched.Matched = *watched.TypeFlags;
}

// The list is taken last: should memory run out on the way, the site is prepared for no list and the next
// call prepares it again.
void TCallSite::Prepare(TExprList args) {
  args_ = nullptr;
  count_ = 0;
  Pattern = -1;
  Cached = false;
  EagerReady = OwnNodes = false;
  Direct = nullptr;
  if (more_) {
    more_->Passed.clear();
    more_->Eager.clear();
    more_->Wrapped.clear();  // sized at the first match that computes an argument before the call
    more_->Watched.clear();
  }
  size_t watched = 0;
  for (TExpr* arg : args) {
    if (arg->NodeKind() == TExprKind::Var || arg->NodeKind() == TExprKind::Array) ++watched;
  }
  FewWatched = watched <= 2;
  near_[0] = near_[1] = &kNoFlags;
  matched_[0] = matched_[1] = 0;
  size_t near = 0;
  for (TExpr* arg : args) {
    const TExprKind kind = arg->NodeKind();
    if (kind != TExprKind::Var && kind != TExprKind::Array) continue;
    const int* flags = &static_cast<TVarExpr*>(arg)->Item->TypeFlags;
    if (FewWatched) {
      near_[near++] = flags;
    } else {
      Storage().Watched.push_back({flags, 0});
    }
  }
  args_ = args.data();
  count_ = static_cast<uint32_t>(args.size());
}

TFuncExpr::TFuncExpr(TFuncs& funcs, int position, std::string_view name)
    : TExpr(TExprKind::Func, position), Func(funcs.Find(UpperCase(name))) {
  if (!Func) throw ESyntaxError(FillMessage("Function %s is not defined", {UpperCase(name)}), position);
}

// A long operator chain is a deep tree. Its calls are freed one after another rather than each inside its
// parent's destructor: a call's arguments that are calls wait in a list linked through the calls themselves,
// so that freeing a tree of any depth neither recurses nor allocates (it may run when memory has run out).
TFuncExpr::~TFuncExpr() {
  delete site_;
  TFuncExpr* pending = nullptr;
  TakeArgs(pending);
  while (pending) {
    TFuncExpr* call = pending;
    pending = call->nextToFree_;
    call->site_ = nullptr;  // the link; its site went when it was linked
    call->TakeArgs(pending);
    delete call;  // with no arguments and no site left
  }
}

void TFuncExpr::TakeArgs(TFuncExpr*& pending) {
  for (TExpr* arg : Args()) {
    if (arg->NodeKind() == TExprKind::Func) {
      TFuncExpr* inner = static_cast<TFuncExpr*>(arg);
      delete inner->site_;
      inner->nextToFree_ = pending;
      pending = inner;
    } else {
      delete arg;
    }
  }
  if (argCount_ > kArgsInPlace) delete[] spreadArgs_;
  argCount_ = 0;
  inPlaceArgs_[0] = inPlaceArgs_[1] = nullptr;
}

int TFuncExpr::GetType() const {
  return ResultType();
}

// The site is prepared at the first call rather than here, so that building a call of n arguments costs n.
// A list grows into a block of four, then doubles: a block is full when its count is a power of two.
void TFuncExpr::AddArg(std::unique_ptr<TExpr> arg) {
  if (!arg) return;
  if (argCount_ >= kArgsInPlace && std::has_single_bit(argCount_)) {
    const uint32_t capacity = argCount_ == kArgsInPlace ? 2 * kArgsInPlace : 2 * argCount_;
    TExpr** block = new TExpr*[capacity];
    const TExprList args = Args();
    std::copy(args.begin(), args.end(), block);
    if (argCount_ > kArgsInPlace) delete[] spreadArgs_;
    spreadArgs_ = block;
  }
  (argCount_ < kArgsInPlace ? inPlaceArgs_ : spreadArgs_)[argCount_] = arg.release();  // the node owns it now
  ++argCount_;
}

void TFuncExpr::Eval(Variant& value) {
  if (chainLength_ >= kLongChain) return EvalChain(value, true);
  RunCall(value);
}

// The first call's site goes with the call; what the node keeps of it is the flags its match was made for.
template <class Run>
void TFuncExpr::RunFirstCall(Run run) {
  firstCall_ = TFirstCall::Made;
  TCallSite first;
  first.Prepare(Args());
  try {
    run(first);
  } catch (...) {
    KeepFirstMatch(first);
    throw;
  }
  KeepFirstMatch(first);
}

void TFuncExpr::KeepFirstMatch(const TCallSite& first) {
  if (first.KeptNearMatch(firstFlags_)) firstCall_ = TFirstCall::Matched;
}

bool TFuncExpr::MakeSite() {
  const bool made = !site_;
  if (made) site_ = new TCallSite;
  site_->Prepare(Args());
  return made && firstCall_ == TFirstCall::Matched && site_->NearFlagsAre(firstFlags_);
}

void TFuncExpr::CallGeneral(Variant& value) {
  if (HasSite()) {
    Func->CallOnSite(Args(), value, *site_);
  } else {
    CallWithoutSite(value);
  }
}

void TFuncExpr::CallWithoutSite(Variant& value) {
  if (firstCall_ == TFirstCall::None) {
    RunFirstCall([&](TCallSite& first) { Func->CallOnSite(Args(), value, first); });
    return;
  }
  const bool firstMatchHolds = MakeSite();
  Func->CallOnSite(Args(), value, *site_);
  if (firstMatchHolds && site_->Direct) fast_.Learn(*this);
}

TCompletion TFuncExpr::ExecuteGeneral() {
  return HasSite() ? Func->ExecuteOnSite(Args(), *site_) : ExecuteWithoutSite();
}

TCompletion TFuncExpr::ExecuteWithoutSite() {
  TCompletion completion = TCompletion::Normal;
  if (firstCall_ == TFirstCall::None) {
    RunFirstCall([&](TCallSite& first) { completion = Func->ExecuteOnSite(Args(), first); });
    return completion;
  }
  MakeSite();
  return Func->ExecuteOnSite(Args(), *site_);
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
