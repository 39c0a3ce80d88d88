// Exceptions of the script engine: the two positioned script errors, the plain run-time error of functions
// and the four control-flow signals. Raised by the tokenizer, the compiler, expressions and functions; caught
// by call nodes, loops and the script component. How a statement ended, for the statements that pass the
// loop signals on without raising them.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "script/ScriptText.h"

namespace halvane {

// Common base of the engine's errors that carry a message: they keep it whole, as the byte string it is. A
// message may quote a script's strings or a text's bad characters, NUL bytes included, and what() ends at the
// first NUL.
class EScriptMessage : public std::runtime_error {
 public:
  const std::string& Message() const { return message_; }

 protected:
  explicit EScriptMessage(const std::string& message) : std::runtime_error(message), message_(message) {}

 private:
  std::string message_;
};

// Common base of the errors that carry a 1-based position in the script text.
class EScriptError : public EScriptMessage {
 public:
  int Position() const { return position_; }

 protected:
  EScriptError(const std::string& message, int position) : EScriptMessage(message), position_(position) {}

 private:
  int position_;
};

// A lexical or grammatical error: "Syntaxerror: <detail> [Position <n>]".
class ESyntaxError : public EScriptError {
 public:
  ESyntaxError(std::string_view detail, int position);
};

// An error while running a script: "Runtimeerror: <detail> [Position <n>]".
class ERuntimeError : public EScriptError {
 public:
  ERuntimeError(std::string_view detail, int position);
};

// A function's own error without a position; the call node that ran the function adds its position.
class ERTE : public EScriptMessage {
 public:
  explicit ERTE(const std::string& message) : EScriptMessage(message) {}
};

// The whole message of any exception: an engine error's byte string, "Out of memory" for memory running out,
// else what() gives.
std::string MessageOf(const std::exception& error);

// Raised by a call when the application terminates or a stop was requested.
class EStop : public std::runtime_error {
 public:
  EStop() : std::runtime_error("") {}
};

// The script's exit: ends the run normally.
class EExit : public std::runtime_error {
 public:
  EExit() : std::runtime_error("") {}
};

// Leaves the innermost loop.
class EBreak : public std::runtime_error {
 public:
  EBreak() : std::runtime_error("") {}
};

// Goes on with the innermost loop's next iteration.
class EContinue : public std::runtime_error {
 public:
  EContinue() : std::runtime_error("") {}
};

// How a statement ended: normally, or with a loop signal that the statements around it pass on to the loop
// (or the run) that takes it. Statements run by statements and loops hand their signals on as this value; a
// signal that leaves for any other caller, such as a host command's handler or the run's own caller, is
// raised as its exception, as is one a host command raises.
enum class TCompletion : unsigned char { Normal, Break, Continue, Exit };

// Raises the exception of a signal that is not Normal.
[[noreturn]] void RaiseCompletion(TCompletion completion);

// Message texts of the script engine's string resources that more than one module uses.
inline constexpr const char* SSyntaxError = "Syntaxerror: %s [Position %d]";                     // 65280
inline constexpr const char* SRuntimeError = "Runtimeerror: %s [Position %d]";                   // 65281
inline constexpr const char* SScriptStopped = "Script stopped.";                                 // 65282
inline constexpr const char* SInvalidDeclaration = "Invalid expression for declaration \"%s\"";  // 65283
// The message of memory running out, wherever it does.
inline constexpr const char* SOutOfMemory = "Out of memory";

}  // namespace halvane
