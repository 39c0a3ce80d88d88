// Functions and their call protocol. Every statement, operator and host
// command of a script is a call of a TFunction through its call protocol (stop test, argument typing, pattern
// matching, eager or lazy arguments, result check, message processing). Built-ins and host commands derive
// from TFunction.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/ScriptExceptions.h"
#include "script/ScriptExpressions.h"
#include "script/ScriptFuncs.h"
#include "script/ScriptHost.h"
#include "script/ScriptTypes.h"
#include "script/ScriptVariant.h"

namespace halvane {

class TFunction {
 public:
  TFunction(std::string_view name, int resultType);  // no pattern yet
  // One pattern holding the parameter flags in order.
  TFunction(std::string_view name, std::initializer_list<int> params, int resultType);
  virtual ~TFunction() = default;
  TFunction(const TFunction&) = delete;
  TFunction& operator=(const TFunction&) = delete;

  // Does the function's work. `pat` is the index of the pattern that fitted; `args` holds, per argument, the
  // node itself for VAR and FUNC parameters and otherwise a TConstExpr with the value computed before the
  // call. `result` is empty on entry.
  virtual void Eval(int pat, TExprList args, Variant& result) = 0;
  // Offered each pattern a call site matched, with the call's nodes and their effective flags: a function may
  // hand back a direct call that does what computing the arguments, Eval and the result check would do for
  // these nodes while their flags stay as matched. Null, the default, keeps the general path.
  virtual TDirectCall Bind(int pat, TExprList args, std::span<const int> effective) const;

  // What a statement, block or loop does, saying how it ended rather than raising a loop signal; its Eval
  // raises the signal instead. A statement or loop runs the statements it holds through this (see
  // TFuncExpr::Execute), so that a loop left early raises nothing. The default is Eval, ending normally.
  virtual TCompletion Execute(int pat, TExprList args);
  // Whether the function is such a statement.
  bool IsStatement() const { return statement_; }
  // Whether Execute reads each argument passed by value once, in order, before it runs anything else, and
  // through what reads a node as the call protocol would compute it (ValueOf, or a condition's test): then
  // a statement whose site has matched hands Execute its own nodes, and nothing is computed before.
  bool ReadsValuesFirst() const { return readsValuesFirst_; }

  void AddPattern(std::unique_ptr<TTypes> types);
  void AddPattern(std::initializer_list<int> params) { AddPattern(std::make_unique<TTypes>(params)); }

  // The call protocol. `site` is the calling node's storage, reused from call to call; without one (or while
  // it is in use, or when it was prepared for another list) the call works on temporary storage.
  void Call(TExprList args, Variant& result, TCallSite* site = nullptr);

  // The stop test every call begins with: raises EStop when the application terminates or a stop was
  // requested. Loops whose bodies make no call run it once per iteration.
  void CheckStop() const;
  // What a stop test that looks finds: whether the application terminates or this function's registry has a
  // stop requested. It asks the host, which sets the count towards its next look.
  bool StopFound() const;
  // Lets the application process its pending window messages once, unless the registry is blocking.
  void ProcessMessages() const;
  // Whether ProcessMessages may run anything: false for a blocking registry.
  bool ProcessesMessages() const;
  // Whether this call's ProcessMessages will run the host's pass: as ProcessesMessages, and false too while
  // the host's count is not up.
  bool PassDue() const { return ProcessesMessages() && ScriptHostPassDue(); }

  TFuncs* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  int ResultType() const { return resultType_; }
  const std::vector<std::unique_ptr<TTypes>>& Patterns() const { return patterns_; }

 private:
  friend class TFuncs;
  friend class TFuncExpr;  // a call node runs the protocol through CallOnSite

  // The protocol between the stop test and the message pass, on a site made for these arguments; while the
  // site is in use by a call that has not returned, on temporary storage.
  void CallOnSite(TExprList args, Variant& result, TCallSite& site);
  int ChoosePattern(std::span<const int> flags, std::span<int> effective) const;
  // Matches the arguments' flags as they are now and binds the direct call. The general path's storage
  // (the arguments computed before the call) is made only where the way the call runs needs it: not for a
  // direct call, nor for a statement that reads its values itself.
  void Match(TExprList args, TCallSite& site, bool statement) const;
  bool NeedsComputedArguments(const TCallSite& site, bool statement) const {
    return statement ? !readsValuesFirst_ : !site.Direct;
  }

  // The protocol between the stop test and the message pass run as a statement: Execute in place of Eval.
  TCompletion ExecuteOnSite(TExprList args, TCallSite& site);
  template <bool Statement>
  TCompletion CallAt(TExprList args, Variant& result, TCallSite& site);

 protected:
  bool statement_ = false;         // set by the statements, blocks and loops
  bool readsValuesFirst_ = false;  // set by those of them that read their values so

 private:
  TFuncs* owner_ = nullptr;
  std::string name_;
  int resultType_;
  std::vector<std::unique_ptr<TTypes>> patterns_;
};

// Every call runs these, so they are inline.
namespace detail {
[[noreturn]] void RaiseStop();
}  // namespace detail

// Between two looks of the count nothing can have changed, so most stop tests end at the count.
[[gnu::always_inline]] inline void TFunction::CheckStop() const {
  if (detail::StopTestLooks() && StopFound()) detail::RaiseStop();
}

inline bool TFunction::StopFound() const {
  return detail::AskScriptHostTerminated() || (owner_ && owner_->StopRequested());
}

// Every statement and operator runs through here. The node's fast path runs when it can, in place of its
// calls with their stop tests and message passes; else a site whose match holds runs its direct call when the
// function gave one, and the fast path learns from it; everything else takes the function's general protocol.
// Neither keeps anything in the site, so they may run while the site is in use.
[[gnu::always_inline]] inline void TFuncExpr::RunCall(Variant& value) {
  if (!fast_.Run(*this, value)) RunCalls(value);
}

[[gnu::always_inline]] inline void TFuncExpr::RunCalls(Variant& value) {
  try {
    Func->CheckStop();
    RunCallItself(value);
    Func->ProcessMessages();
  } catch (...) {
    RethrowAsCall();
  }
}

[[gnu::always_inline]] inline void TFuncExpr::RunCallItself(Variant& value) {
  if (site_ && site_->Direct && site_->FlagsHold()) {
    site_->Direct(Args(), value);
    fast_.Learn(*this);
  } else {
    CallGeneral(value);
  }
}

inline bool TFuncExpr::EvalCondition(bool& value, Variant& scratch) {
  if (fast_.TestCondition(*this, value)) return true;
  EvalCalls(scratch);
  return false;
}

inline void TFuncExpr::EvalCalls(Variant& value) {
  if (chainLength_ >= kLongChain) return EvalChain(value, false);
  RunCalls(value);
}

inline bool TFuncExpr::RunsOnItsNodes() {
  return site_ && site_->MatchHolds() && site_->PassesOwnNodes();
}

inline int TFuncExpr::ResultType() const {
  return Func->ResultType();
}

inline TCompletion TFuncExpr::Execute() {
  return ExecuteWith([this](int pat, TExprList args) { return Func->Execute(pat, args); });
}

template <class OnNodes>
[[gnu::always_inline]] inline TCompletion TFuncExpr::ExecuteWith(OnNodes&& onNodes) {
  try {
    Func->CheckStop();
    const TCompletion completion = RunsOnItsNodes()
                                       ? onNodes(site_->Pattern, Args())  // what the site would pass
                                       : ExecuteGeneral();
    if (completion == TCompletion::Normal) Func->ProcessMessages();
    return completion;
  } catch (...) {
    RethrowAsCall();
  }
}

[[gnu::always_inline]] inline void TFuncExpr::EvalInPlace(Variant& value) {
  if (chainLength_ >= kLongChain) return EvalChain(value, true);
  RunCall(value);
}

inline bool TFunction::ProcessesMessages() const {
  return owner_ && !owner_->Blocking();
}

// The count comes first: most calls end there.
inline void TFunction::ProcessMessages() const {
  detail::TScriptHostLooks& looks = detail::scriptHostLooks;
  if (--looks.passesToGo >= 0) return;
  if (ProcessesMessages()) {
    detail::PassScriptHostMessages();
  } else {
    looks.passesToGo = static_cast<int32_t>(looks.callsPerLook - 1);  // a blocking call makes none
  }
}

}  // namespace halvane
