// Fuzzing entry points of the script engine: the tokenizer, the compiler, a
// compiled text's run with a bounded number of calls, and the declaration
// parser of host commands.
#include <memory>
#include <optional>
#include <string>

#include "fuzz/FuzzEntries.h"
#include "script/Script.h"
#include "script/ScriptDeclaration.h"
#include "script/ScriptExceptions.h"
#include "script/ScriptHost.h"
#include "script/ScriptRegistry.h"
#include "script/ScriptTokenizer.h"

namespace halvane::fuzz {

namespace {

std::string TextOf(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Every call and every loop step asks the host whether the application
// terminates; this host counts the questions and, once the budget is spent,
// requests the registry's stop, so that an endless script ends with
// "Script stopped." like one stopped from the keyboard.
class TBudgetHost final : public IScriptHost {
 public:
  explicit TBudgetHost(TFuncs& funcs) : funcs_(funcs) { SetScriptHost(this); }
  ~TBudgetHost() override { SetScriptHost(nullptr); }
  TBudgetHost(const TBudgetHost&) = delete;
  TBudgetHost& operator=(const TBudgetHost&) = delete;

  bool Terminated() override {
    if (++asked_ > RunCallBudget) funcs_.SetStopRequested(true);
    return false;
  }
  void ProcessMessages() override {}
  void ShowMessage(const std::string&) override {}

 private:
  TFuncs& funcs_;
  int asked_ = 0;
};

// One registry for the whole process, as in the program: the built-ins and
// one host command, Print(ALL), that evaluates its argument and drops it.
struct TRegistry {
  TRegistry() {
    print.SetDeclaration("Print(ALL);");
    print.SetOnEval([](TFunc*, TArgList& args, Variant&) {
      Variant value;
      args.Items(0)->Eval(value);
    });
    print.SetFuncs(&funcs);
  }
  TFuncs funcs;
  TFunc print;
};

TFuncs& Registry() {
  static TRegistry registry;
  return registry.funcs;
}

// Runs a compile or a run as the console does. Script errors are the normal
// refusal; a break, continue or exit outside any loop (also one evaluated for
// a constant while compiling) leaves the script component unchanged by
// design, and the console reports it like any other exception. Everything
// else is a fault.
template <class Step>
void AsTheConsole(Step&& step) {
  try {
    step();
  } catch (const EScriptError&) {
  } catch (const EBreak&) {
  } catch (const EContinue&) {
  } catch (const EExit&) {
  }
}

}  // namespace

void FuzzTokenizer(const uint8_t* data, size_t size) {
  TTokenizer tokenizer(TextOf(data, size));
  try {
    while (std::optional<TToken> token = tokenizer.ReadToken()) {
    }
  } catch (const ESyntaxError&) {
  }
}

void FuzzCompiler(const uint8_t* data, size_t size) {
  TFuncs& funcs = Registry();
  TBudgetHost host(funcs);
  TScript script;
  script.SetFunctions(&funcs);
  script.SetText(TextOf(data, size));
  AsTheConsole([&] { script.Compile(); });
}

void FuzzRun(const uint8_t* data, size_t size) {
  TFuncs& funcs = Registry();
  TBudgetHost host(funcs);
  TScript script;
  script.SetFunctions(&funcs);
  script.SetText(TextOf(data, size));
  AsTheConsole([&] { script.Run(); });
}

void FuzzDeclaration(const uint8_t* data, size_t size) {
  const std::string text = TextOf(data, size);
  TFunc func;
  try {
    func.SetDeclaration(text);
  } catch (const ESyntaxError&) {
  } catch (const std::runtime_error&) {
    // Only the empty text is refused without a position.
    if (!text.empty()) throw;
  }
  // What was read registers whatever the declaration's fate, as a form's
  // loader would do; a name the registry knows already is refused.
  try {
    func.SetFuncs(&Registry());
  } catch (const std::runtime_error&) {
  }
  func.SetFuncs(nullptr);
}

}  // namespace halvane::fuzz
