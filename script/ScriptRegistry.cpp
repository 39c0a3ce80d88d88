#include "script/ScriptRegistry.h"

#include <algorithm>

#include "script/ScriptFunctions.h"
#include "script/ScriptHost.h"

namespace halvane {

namespace {

// The flags an argument brings to the match: its node's type plus what kind of node it is.
int ArgumentFlags(const TExpr& arg) {
  const int flags = arg.GetType();
  switch (arg.NodeKind()) {
    case TExprKind::Array:
      return flags | ARRAY | VAR;
    case TExprKind::Var:
      return flags | VAR;
    case TExprKind::Func:
      return flags | FUNC;
    case TExprKind::Const:
      break;
  }
  return flags;
}

// Marks a call site in use for the length of one call and releases the values computed for it, however the
// call ends.
class TSiteGuard {
 public:
  explicit TSiteGuard(TCallSite& site) : site_(site) { site_.Busy = true; }
  ~TSiteGuard() {
    for (size_t j = 0; j < site_.Passed.size(); ++j) {
      if (site_.Passed[j] == site_.Wrapped[j].get()) site_.Wrapped[j]->Value.Clear();
    }
    site_.Busy = false;
  }
  TSiteGuard(const TSiteGuard&) = delete;
  TSiteGuard& operator=(const TSiteGuard&) = delete;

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

void TFunction::CheckStop() const {
  if (ScriptHost().Terminated() || (owner_ && owner_->StopRequested())) throw EStop();
}

void TFunction::ProcessMessages() const {
  if (owner_ && !owner_->Blocking()) ScriptHost().ProcessMessages();
}

int TFunction::ChoosePattern(TCallSite& site) const {
  if (patterns_.size() == 1) {
    patterns_[0]->CheckArgs(name_, site.ArgFlags, site.Effective);
    return 0;
  }
  for (size_t i = 0; i < patterns_.size(); ++i) {
    if (patterns_[i]->Fits(site.ArgFlags, site.Effective)) return static_cast<int>(i);
  }
  std::string patterns;
  for (size_t i = 0; i < patterns_.size(); ++i) {
    if (i > 0) patterns += "\n\r";
    patterns += patterns_[i]->AsText();
  }
  throw ERTE(
      FillMessage("The arguments don't fit to a parameter pattern:\n\rArguments: %s\n\rParameter "
                  "patterns:\n\r%s\n\rFunction: %s",
                  {TTypes(std::span<const int>(site.ArgFlags)).AsText(), patterns, name_}));
}

void TFunction::Call(TExprList args, Variant& result, TCallSite* site) {
  CheckStop();
  TCallSite temporary;
  if (!site || site->Busy || site->ArgFlags.size() != args.size()) {
    temporary.Resize(args.size());
    site = &temporary;
  }
  {
    TSiteGuard guard(*site);
    // The match depends on nothing but the argument flags, so the last match holds while they stay the same.
    bool cached = site->Pattern >= 0;
    for (size_t j = 0; j < args.size(); ++j) {
      const int flags = ArgumentFlags(*args[j]);
      if (site->ArgFlags[j] != flags) {
        site->ArgFlags[j] = flags;
        cached = false;
      }
    }
    if (!cached) {
      site->Pattern = -1;
      site->Pattern = ChoosePattern(*site);
    }
    // VAR and FUNC arguments go as their nodes, constants as they are; every other argument is computed now,
    // left to right.
    for (size_t j = 0; j < args.size(); ++j) {
      TExpr* arg = args[j];
      if ((site->Effective[j] & (VAR | FUNC)) || arg->NodeKind() == TExprKind::Const) {
        site->Passed[j] = arg;
      } else {
        TConstExpr& wrapped = *site->Wrapped[j];
        wrapped.Position = arg->Position;
        site->Passed[j] = &wrapped;
        arg->Eval(wrapped.Value);
      }
    }
    result.Clear();
    Eval(site->Pattern, site->Passed, result);
    const int resultFlags = TypeOfValue(result);
    if ((resultFlags & resultType_ & BasicMask) == 0) {
      throw ERTE(FillMessage("Function %s returns type %s instead of %s",
                             {name_, TypeName(resultFlags), TypeName(resultType_)}));
    }
  }
  ProcessMessages();
}

TFuncs::TFuncs() {
  RegisterBuiltinFunctions(*this);
}

TFuncs::~TFuncs() {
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
