// Host commands: TFunc, the component through which a host declares a command in one line
// ("ConDump(string);") and implements it with an event handler, and TCompFunction, the function it registers.
// The main window owns one TFunc per console command; hosts such as halvane-script declare their own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "script/ScriptRegistry.h"

namespace halvane {

class TFunc;
class TTokenizer;

using TOnEvalEvent = std::function<void(TFunc* sender, TArgList& args, Variant& result)>;
using TOnExEvalEvent = std::function<void(TFunc* sender, int pat, TArgList& args, Variant& result)>;

// The registered form of a host command: hands each call to the handler of its TFunc.
class TCompFunction : public TFunction {
 public:
  TCompFunction(std::string_view name, int resultType);
  void Eval(int pat, TExprList args, Variant& result) override;

  TOnEvalEvent OnEval;
  TOnExEvalEvent OnExEval;     // gets the 0-based index of the pattern that fitted
  TFunc* Component = nullptr;  // passed to the handlers as their sender
};

// Set up like a form's loader does: Declaration first, then the handler and Funcs (writing Funcs registers
// the command as declared at that moment).
class TFunc : private IFuncsObserver {
 public:
  TFunc();
  ~TFunc();
  TFunc(const TFunc&) = delete;
  TFunc& operator=(const TFunc&) = delete;

  // Writing it parses it: "Name(params), (params): result;". An empty text raises "Invalid expression for
  // declaration \"\"" (a plain exception); a syntax error raises ESyntaxError and keeps what was read so far.
  const std::string& Declaration() const { return declaration_; }
  void SetDeclaration(const std::string& declaration);
  const std::string& Description() const { return description_; }
  void SetDescription(const std::string& description) { description_ = description; }
  // Writing it moves the command from the old registry to the new one (null: registered nowhere).
  TFuncs* Funcs() const { return funcs_; }
  void SetFuncs(TFuncs* funcs);
  // At most one of the two handlers is set: writing one clears the other.
  const TOnEvalEvent& OnEval() const { return onEval_; }
  void SetOnEval(TOnEvalEvent handler);
  const TOnExEvalEvent& OnExEval() const { return onExEval_; }
  void SetOnExEval(TOnExEvalEvent handler);

  const std::string& FuncName() const { return funcName_; }
  int ResultType() const { return resultType_; }
  const std::vector<std::unique_ptr<TTypes>>& Patterns() const { return patterns_; }
  TCompFunction* Registered() const { return registered_; }

 private:
  void ParseDeclaration();
  int ParseTypeWord();
  void FuncsRemoved(TFuncs& funcs) override;

  std::string declaration_;
  std::string description_;
  TFuncs* funcs_ = nullptr;
  TOnEvalEvent onEval_;
  TOnExEvalEvent onExEval_;
  std::string funcName_;
  int resultType_ = VOID;
  std::vector<std::unique_ptr<TTypes>> patterns_;
  std::unique_ptr<TTokenizer> tokenizer_;  // only while parsing
  TCompFunction* registered_ = nullptr;    // owned by this TFunc, kept in the registry's list
};

}  // namespace halvane
