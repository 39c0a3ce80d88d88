#include "script/ScriptRegistry.h"

#include <algorithm>
#include <array>

#include "script/ScriptHost.h"

namespace halvane {

namespace {

// The flags an argument brings to the match: its node's type plus what kind of node it is. The node classes'
// GetType are final, so reading their fields directly gives the same.
inline int ArgumentFlags(const TExpr& arg) {
  switch (arg.NodeKind()) {
    case TExprKind::Const:
      return TypeOfValue(static_cast<const TConstExpr&>(arg).Value);
    case TExprKind::Var:
      return static_cast<const TVarExpr&>(arg).Item->TypeFlags | VAR;
    case TExprKind::Array:
      return static_cast<const TVarExpr&>(arg).Item->TypeFlags | ARRAY | VAR;
    case TExprKind::Func:
      return static_cast<const TFuncExpr&>(arg).ResultType() | FUNC;
  }
  return arg.GetType();
}

// Releases the values computed for a site's last call. Nothing reads them after the call, so only what holds
// storage is released, and a short String, kept in place, stays for the next call's copy. A shared block (an
// array or a long String) is always released, since the variable it was copied from would otherwise copy it
// at its next change.
void ReleaseComputed(TCallSite& site) {
  for (const TCallSite::TEager& eager : site.Eager()) {
    if (eager.Value->HoldsSharedBlock()) eager.Value->Clear();
  }
}

// Marks a call site in use for the length of one call and releases the values computed for it, however the
// call ends.
class TSiteGuard {
 public:
  explicit TSiteGuard(TCallSite& site) : site_(site) { site_.Busy = true; }
  ~TSiteGuard() {
    if (Release) ReleaseComputed(site_);
    site_.Busy = false;
  }
  TSiteGuard(const TSiteGuard&) = delete;
  TSiteGuard& operator=(const TSiteGuard&) = delete;

  // Cleared when the call ended normally and none of the computed values owns storage: the usual case, in
  // which there is nothing to release.
  bool Release = true;

 private:
  TCallSite& site_;
};

}  // namespace

TFunction::TFunction(std::string_view name, int resultType)
    : name_(UpperCase(name)), resultType_(resultType) {}

TFunction::TFunction(std::string_view name, std::initializer_list<int> params, int resultType)
    : TFunction(name, resultType) {
  AddPattern(params);
}

void TFunction::AddPattern(std::unique_ptr<TTypes> types) {
  patterns_.push_back(std::move(types));
}

int TFunction::ChoosePattern(std::span<const int> flags, std::span<int> effective) const {
  if (patterns_.size() == 1) {
    patterns_[0]->CheckArgs(name_, flags, effective);
    return 0;
  }
  for (size_t i = 0; i < patterns_.size(); ++i) {
    if (patterns_[i]->Fits(flags, effective)) return static_cast<int>(i);
  }
  std::string patterns;
  for (size_t i = 0; i < patterns_.size(); ++i) {
    if (i > 0) patterns += "\n\r";
    patterns += patterns_[i]->AsText();
  }
  throw ERTE(
      FillMessage("The arguments don't fit to a parameter pattern:\n\rArguments: %s\n\rParameter "
                  "patterns:\n\r%s\n\rFunction: %s",
                  {TTypes(flags).AsText(), patterns, name_}));
}

TDirectCall TFunction::Bind(int, TExprList, std::span<const int>) const {
  return nullptr;
}

TCompletion TFunction::Execute(int pat, TExprList args) {
  Variant result;
  Eval(pat, args, result);
  return TCompletion::Normal;
}

// The protocol on a site that is not in use. A statement's Execute makes no result, and a statement's type
// is VOID, so its result check is left out. Right after a match, a direct call does the rest of the call,
// and a statement that reads its values itself gets its own nodes, as they do once the match is kept.
template <bool Statement>
[[gnu::always_inline]] inline TCompletion TFunction::CallAt(TExprList args, Variant& result,
                                                            TCallSite& site) {
  TSiteGuard guard(site);
  if (!site.MatchHolds() || (!site.EagerReady && NeedsComputedArguments(site, Statement))) {
    Match(args, site, Statement);
  }
  if constexpr (Statement) {
    if (readsValuesFirst_) {
      guard.Release = false;
      return Execute(site.Pattern, args);
    }
  } else if (site.Direct) {
    guard.Release = false;
    site.Direct(args, result);
    return TCompletion::Normal;
  }
  // VAR and FUNC arguments go as their nodes, constants as they are; every other argument is computed now,
  // left to right.
  bool ownsStorage = false;
  for (const TCallSite::TEager& eager : site.Eager()) {
    eager.Node->EvalNode(*eager.Value);
    ownsStorage |= eager.Value->OwnsStorage();
  }
  if constexpr (Statement) {
    const TCompletion completion = Execute(site.Pattern, site.PassedFor(args));
    guard.Release = ownsStorage;
    return completion;
  }
  result.Clear();
  Eval(site.Pattern, site.PassedFor(args), result);
  const int resultFlags = TypeOfValue(result);
  if ((resultFlags & resultType_ & BasicMask) == 0) {
    throw ERTE(FillMessage("Function %s returns type %s instead of %s",
                           {name_, TypeName(resultFlags), TypeName(resultType_)}));
  }
  guard.Release = ownsStorage;
  return TCompletion::Normal;
}

void TFunction::CallOnSite(TExprList args, Variant& result, TCallSite& site) {
  if (!site.Busy) {
    CallAt<false>(args, result, site);
    return;
  }
  TCallSite temporary;
  temporary.Prepare(args);
  CallAt<false>(args, result, temporary);
}

TCompletion TFunction::ExecuteOnSite(TExprList args, TCallSite& site) {
  Variant none;
  if (!site.Busy) return CallAt<true>(args, none, site);
  TCallSite temporary;
  temporary.Prepare(args);
  return CallAt<true>(args, none, temporary);
}

void TFunction::Call(TExprList args, Variant& result, TCallSite* site) {
  CheckStop();
  TCallSite temporary;
  if (!site || !site->PreparedFor(args)) {
    temporary.Prepare(args);
    site = &temporary;
  }
  CallOnSite(args, result, *site);
  ProcessMessages();
}

void TFunction::Match(TExprList args, TCallSite& site, bool statement) const {
  site.Pattern = -1;
  site.Cached = false;
  site.Direct = nullptr;
  site.EagerReady = site.OwnNodes = false;
  // The flags of the arguments, then their effective flags: a short list's in place, a long one's in the
  // site's storage.
  constexpr size_t kInPlace = 16;
  std::array<int, 2 * kInPlace> inPlace;
  const size_t count = args.size();
  const std::span<int> all =
      count <= kInPlace ? std::span<int>(inPlace).first(2 * count) : site.LongFlags(2 * count);
  const std::span<int> flags = all.first(count), effective = all.subspan(count);
  for (size_t j = 0; j < count; ++j) flags[j] = ArgumentFlags(*args[j]);
  site.RecordFlags();
  const int pattern = ChoosePattern(flags, effective);
  site.Pattern = static_cast<int16_t>(pattern);
  site.Cached = detail::callCachesEnabled;
  if (site.Cached) site.Direct = Bind(pattern, args, effective);
  if (NeedsComputedArguments(site, statement)) {
    site.TakeComputed(args, effective);
  } else if (statement) {
    site.OwnNodes = true;  // the statement reads its values itself
  }
}

void detail::RaiseStop() {
  throw EStop();
}

void TFuncs::SetStopRequested(bool stop) {
  if (stop == stopRequested_) return;
  stopRequested_ = stop;
  detail::CountScriptStopRequest(stop);
}

TFuncs::~TFuncs() {
  SetStopRequested(false);
  byName_.clear();
  functionList_.clear();
  const std::vector<IFuncsObserver*> observers = observers_;
  for (IFuncsObserver* observer : observers) observer->FuncsRemoved(*this);
}

TFunction& TFuncs::Add(std::unique_ptr<TFunction> function) {
  if (Find(function->Name())) {
    throw std::runtime_error(
        FillMessage("A function with this name (\"%s\") is already existing", {function->Name()}));
  }
  function->owner_ = this;
  functionList_.push_back(std::move(function));
  TFunction& added = *functionList_.back();
  try {
    byName_.emplace(added.Name(), &added);
  } catch (...) {
    functionList_.pop_back();  // out of memory: the function is freed, as for any failed Add
    throw;
  }
  return added;
}

std::unique_ptr<TFunction> TFuncs::Remove(TFunction* function) {
  auto it = std::find_if(functionList_.begin(), functionList_.end(),
                         [function](const std::unique_ptr<TFunction>& f) { return f.get() == function; });
  if (it == functionList_.end()) return nullptr;
  std::unique_ptr<TFunction> removed = std::move(*it);
  functionList_.erase(it);
  byName_.erase(removed->Name());
  removed->owner_ = nullptr;
  return removed;
}

TFunction* TFuncs::Find(std::string_view name) const {
  const auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : found->second;
}

void TFuncs::FreeNotification(IFuncsObserver* observer) {
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void TFuncs::RemoveFreeNotification(IFuncsObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace halvane
