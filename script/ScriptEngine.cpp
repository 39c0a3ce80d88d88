// The embedding interface (halvane/script.h) over the script component, its
// registry and host commands: values cross as ScriptValue, errors come back
// with their line and column.
#include "halvane/script.h"

#include <map>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "math/TextCase.h"
#include "script/Script.h"
#include "script/ScriptDeclaration.h"
#include "script/ScriptExceptions.h"
#include "script/ScriptText.h"

namespace halvane {

namespace {

// Folds the script's value kinds into the few a host sees: the small integers become one integer
// type, and Single, Double, Currency and Date become double, so a date arrives as its day count.
// Empty and Null are not told apart.
ScriptValue FromVariant(const Variant& value) {
  switch (value.Kind()) {
    case TVarKind::Empty:
    case TVarKind::Null:
      return std::monostate{};
    case TVarKind::Boolean:
      return value.AsBoolean();
    case TVarKind::Byte:
    case TVarKind::SmallInt:
    case TVarKind::Integer:
      return VariantToInteger(value);
    case TVarKind::Single:
    case TVarKind::Double:
    case TVarKind::Currency:
    case TVarKind::Date:
      return static_cast<double>(VariantToFloat(value));
    case TVarKind::String:
      return value.AsString();
    case TVarKind::Array:
      break;
  }
  throw std::invalid_argument("An array cannot be read as one value");
}

Variant ToVariant(const ScriptValue& value) {
  return std::visit(
      [](const auto& v) -> Variant {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
          return Variant();
        else
          return Variant(v);
      },
      value);
}

ScriptError ErrorAt(std::string message, int position, std::string_view text) {
  const TTextPlace place = PlaceInText(text, position);
  return ScriptError{std::move(message), position, place.Line, place.Column};
}

}  // namespace

// Members are destroyed in reverse order, so script, which was given the address of funcs, goes
// while funcs still exists.
struct ScriptEngine::State {
  TFuncs funcs;
  TScript script;
  // Declared after the registry, so that they leave it before it goes.
  std::vector<std::unique_ptr<TFunc>> commands;
  std::map<std::string, TDataItem*, std::less<>> hostVariables;  // by upper-case name; the script owns them
  std::string text;

  // Runs step (a compile or a run) on text, turning what it raises into an error.
  template <class Step>
  std::optional<ScriptError> Attempt(std::string_view newText, Step step) {
    // A command that calls Compile or Run again is turned away here, before text is replaced under
    // the running script.
    if (script.Running()) return ScriptError{"The script engine is already running a script", 0, 0, 0};
    // The same text is not handed over again while the script counts as compiled, so a Run after a
    // Compile of it skips SetText.
    if (!script.Compiled() || text != newText) {
      text = newText;
      script.SetText(text);
    }
    try {
      if (step()) return std::nullopt;
      return ScriptError{"The script engine is already running a script", 0, 0, 0};
    } catch (const EScriptError& e) {
      // Only these errors carry a position; the others report 0 for position, line and column.
      return ErrorAt(e.Message(), e.Position(), text);
    } catch (const std::exception& e) {
      return ScriptError{MessageOf(e), 0, 0, 0};
    }
  }
};

ScriptEngine::ScriptEngine() : state_(std::make_unique<State>()) {
  state_->script.SetFunctions(&state_->funcs);
  state_->script.SetExceptions(true);
}

ScriptEngine::~ScriptEngine() = default;

// Registers the command last, once its declaration has parsed and its handler is set, so a bad
// declaration leaves nothing in the registry or in commands. The failure surfaces as
// std::invalid_argument with the original message.
void ScriptEngine::AddCommand(std::string_view declaration, Command command) {
  auto func = std::make_unique<TFunc>();
  try {
    func->SetDeclaration(std::string(declaration));
    func->SetOnEval([command = std::move(command)](TFunc*, TArgList& args, Variant& result) {
      std::vector<ScriptValue> values;
      values.reserve(static_cast<size_t>(args.Count()));
      for (int i = 0; i < args.Count(); ++i) {
        // Must outlive the call to FromVariant, since ValueOf may hand back a reference into it.
        Variant scratch;
        values.push_back(FromVariant(args.Items(i)->ValueOf(scratch)));
      }
      try {
        result = ToVariant(command(values));
      } catch (const EScriptMessage&) {
        // Caught apart because the next clause would rebuild it as an ERTE and lose the position
        // an EScriptError carries.
        throw;
      } catch (const std::exception& e) {
        throw ERTE(MessageOf(e));  // the call adds its place
      }
    });
    func->SetFuncs(&state_->funcs);
  } catch (const std::exception& e) {
    throw std::invalid_argument(MessageOf(e));
  }
  state_->commands.push_back(std::move(func));
}

std::optional<ScriptError> ScriptEngine::Compile(std::string_view text) {
  return state_->Attempt(text, [this] { return state_->script.Compile(); });
}

std::optional<ScriptError> ScriptEngine::Run(std::string_view text) {
  return state_->Attempt(text, [this] { return state_->script.Run(); });
}

// Asks DataItems first and hostVariables second. std::nullopt means the name is unknown,
// std::monostate that the item exists but holds no value. An array raises std::invalid_argument.
std::optional<ScriptValue> ScriptEngine::Variable(std::string_view name) const {
  const std::string upper = UpperCase(name);
  for (const TDataItem* item : state_->script.DataItems()) {
    if (item->Name == upper) return FromVariant(item->Value);
  }
  const auto host = state_->hostVariables.find(upper);
  if (host != state_->hostVariables.end()) return FromVariant(host->second->Value);
  return std::nullopt;
}

// Creates the variable on first use and assigns to the same item afterwards; "count" and "COUNT"
// share one, as the key is in upper case.
void ScriptEngine::SetVariable(std::string_view name, const ScriptValue& value) {
  const std::string upper = UpperCase(name);
  auto found = state_->hostVariables.find(upper);
  if (found == state_->hostVariables.end()) {
    auto item = std::make_unique<TVariable>(upper);
    TDataItem* raw = item.get();
    if (!state_->script.AddPredefined(std::move(item)))
      throw std::logic_error("A variable cannot be added while a script runs");
    // Entered only once the script has taken the item, so the map holds no pointer to a variable
    // that was refused.
    found = state_->hostVariables.emplace(upper, raw).first;
  }
  found->second->SetValue(ToVariant(value));
}

}  // namespace halvane
