#include "script/ScriptRegistry.h"

#include <algorithm>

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
      return static_cast<const TFuncExpr&>(arg).ResultType | FUNC;
  }
  return arg.GetType();
}

// Marks a call site in use for the length of one call and releases the values computed for it, however the
// call ends.
class TSiteGuard {
 public:
  explicit TSiteGuard(TCallSite& site) : site_(site) { site_.Busy = true; }
  ~TSiteGuard() {
    if (Release) site_.ReleaseComputed();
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

int TFunction::ChoosePattern(TCallSite& site) const {
  if (patterns_.size() == 1) {
    patterns_[0]->CheckArgs(name_, site.ArgFlags(), site.Effective());
    return 0;
  }
  for (size_t i = 0; i < patterns_.size(); ++i) {
    if (patterns_[i]->Fits(site.ArgFlags(), site.Effective())) return static_cast<int>(i);
  }
  std::string patterns;
  for (size_t i = 0; i < patterns_.size(); ++i) {
    if (i > 0) patterns += "\n\r";
    patterns += patterns_[i]->AsText();
  }
  throw ERTE(
      FillMessage("The arguments don't fit to a parameter pattern:\n\rArguments: %s\n\rParameter "
                  "patterns:\n\r%s\n\rFunction: %s",
                  {TTypes(std::span<const int>(site.ArgFlags())).AsText(), patterns, name_}));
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
// is VOID, so its result check is left out.
template <bool Statement>
[[gnu::always_inline]] inline TCompletion TFunction::CallAt(TExprList args, Variant& result,
                                                            TCallSite& site) {
  TSiteGuard guard(site);
  MatchSite(args, site);
  // VAR and FUNC arguments go as their nodes, constants as they are; every other argument is computed now,
  // left to right.
  bool ownsStorage = false;
  for (const TCallSite::TEager& eager : site.Eager) {
    eager.Node->EvalNode(*eager.Value);
    ownsStorage |= eager.Value->OwnsStorage();
  }
  if constexpr (Statement) {
    const TCompletion completion = Execute(site.Pattern, site.PassedFor(args));
    guard.Release = ownsStorage;
    return completion;
  }
  EvalMatched(args, site, result);
  guard.Release = ownsStorage;
  return TCompletion::Normal;
}

void TFunction::RaiseResultType(const Variant& result) const {
  throw ERTE(FillMessage("Function %s returns type %s instead of %s",
                         {name_, TypeName(TypeOfValue(result)), TypeName(resultType_)}));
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

void TFunction::Match(TExprList args, TCallSite& site) const {
  const std::span<int> flags = site.ArgFlags();
  for (size_t j = 0; j < args.size(); ++j) flags[j] = ArgumentFlags(*args[j]);
  site.RecordFlags();
  site.Pattern = -1;
  site.Cached = false;
  site.Direct = nullptr;
  site.Eager.clear();
  const int pattern = ChoosePattern(site);
  const auto passedAsItIs = [&](size_t j) {
    return (site.Effective()[j] & (VAR | FUNC)) || args[j]->NodeKind() == TExprKind::Const;
  };
  site.Passed.clear();  // the call's own nodes, unless one of them is computed before the call
  for (size_t j = 0; j < args.size(); ++j) {
    if (passedAsItIs(j)) continue;
    site.Passed.assign(args.begin(), args.end());
    break;
  }
  for (size_t j = 0; j < site.Passed.size(); ++j) {
    if (!passedAsItIs(j)) {
      if (site.Wrapped.empty()) site.Wrapped.resize(args.size());
      if (!site.Wrapped[j]) site.Wrapped[j] = std::make_unique<TConstExpr>(Variant(), -1);
      TConstExpr& wrapped = *site.Wrapped[j];
      wrapped.Position = args[j]->Position;  // a computed value keeps its node's position
      site.Passed[j] = &wrapped;
      site.Eager.push_back({args[j], &wrapped.Value});
    }
  }
  site.Pattern = pattern;
  site.Cached = detail::callCachesEnabled;
  if (site.Cached) site.Direct = Bind(pattern, args, site.Effective());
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
  return *functionList_.back();
}

std::unique_ptr<TFunction> TFuncs::Remove(TFunction* function) {
  auto it = std::find_if(functionList_.begin(), functionList_.end(),
                         [function](const std::unique_ptr<TFunction>& f) { return f.get() == function; });
  if (it == functionList_.end()) return nullptr;
  std::unique_ptr<TFunction> removed = std::move(*it);
  functionList_.erase(it);
  removed->owner_ = nullptr;
  return removed;
}

TFunction* TFuncs::Find(std::string_view name) const {
  for (const auto& function : functionList_) {
    if (function->Name() == name) return function.get();
  }
  return nullptr;
}

void TFuncs::FreeNotification(IFuncsObserver* observer) {
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void TFuncs::RemoveFreeNotification(IFuncsObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace halvane
