// Halvane's script language for programs that embed it: compile and run a
// text, give it host commands declared in one line and implemented by any C++
// callable, read and set its variables, and get its errors with their places.
// The whole interface of the script library for embedders; it needs nothing
// but the standard library.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace halvane {

// A value as a script sees it: empty (a variable never assigned, a command's
// missing result), Boolean, Integer (32-bit), Float or String (bytes).
using ScriptValue = std::variant<std::monostate, bool, int32_t, double, std::string>;

// A script error, worded as the engine words it, with its place in the text:
// position is 1-based in bytes, line and column are 1-based too (0 for an
// error without a place, such as a run of a second text while one runs).
struct ScriptError {
  std::string message;  // "Syntaxerror: Expression expected. [Position 6]"
  int position = 0;
  int line = 0;
  int column = 0;
};

// One script engine: its own commands, its own variables. Not thread-safe;
// use one per thread.
class ScriptEngine {
 public:
  // The arguments as the declaration typed them; the result is ignored for a
  // command declared without one. Throwing a std::exception ends the script
  // with a run-time error that names the call's place and the exception's text.
  using Command = std::function<ScriptValue(std::span<const ScriptValue> args)>;

  ScriptEngine();
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Declares a command as "Name(TYPE, TYPE): RESULT;" (types INTEGER, FLOAT,
  // STRING, BOOLEAN, ALL; several patterns as "Name(INTEGER), (STRING);";
  // "ALL OPEN" for any number of arguments). A bad declaration, or a name
  // already taken by a built-in or an earlier command, throws
  // std::invalid_argument with the engine's message.
  void AddCommand(std::string_view declaration, Command command);

  // Compiles text without running it: nothing when it compiles, else the error.
  std::optional<ScriptError> Compile(std::string_view text);
  // Compiles (when the text changed) and runs text once: nothing when it ran
  // to its end or to an exit, else the error. The script's own variables
  // start empty at every run; they can be read after it.
  std::optional<ScriptError> Run(std::string_view text);

  // The value of a variable (case-blind name) after the last run, or of one
  // set with SetVariable; nothing when the text has no such name. An array
  // throws std::invalid_argument: this interface reads single values only.
  std::optional<ScriptValue> Variable(std::string_view name) const;
  // A variable the host gives every text: it keeps its value from run to run
  // (the script may assign it), and setting one makes the next run compile.
  void SetVariable(std::string_view name, const ScriptValue& value);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace halvane
