/*
 * Checks the exception types that carry script failures and the FillMessage helper that puts
 * arguments into message templates. Syntax and runtime errors share the base EScriptError and wrap
 * their detail in a prefix and a position, while ERTE and the stop, exit, break and continue
 * signals lie outside that base. A handler for EScriptError therefore does not swallow loop
 * control.
 */
#include "script/ScriptExceptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace halvane::test {
namespace {

TEST(ScriptExceptions, PositionedMessagesCarryDetailAndPosition) {
  const ESyntaxError syntax("Invalid character (\"?\", 63)", 5);
  EXPECT_STREQ(syntax.what(), "Syntaxerror: Invalid character (\"?\", 63) [Position 5]");
  EXPECT_EQ(syntax.Position(), 5);
  const ERuntimeError runtime("Variable X is not defined.", 12);
  EXPECT_STREQ(runtime.what(), "Runtimeerror: Variable X is not defined. [Position 12]");
  EXPECT_EQ(runtime.Position(), 12);
  // A detail that itself holds placeholders is taken as it is.
  EXPECT_STREQ(ERuntimeError("100%s %d", -1).what(), "Runtimeerror: 100%s %d [Position -1]");
}

TEST(ScriptExceptions, ScriptErrorHandlerLetsSignalsAndPlainErrorsPass) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    bool caughtAsScriptError;
  };
  const Case cases[] = {
      {"ESyntaxError", [] { throw ESyntaxError("x", 1); }, true},
      {"ERuntimeError", [] { throw ERuntimeError("x", 1); }, true},
      {"ERTE", [] { throw ERTE("x"); }, false},
      {"EStop", [] { throw EStop(); }, false},
      {"EExit", [] { throw EExit(); }, false},
      {"EBreak", [] { throw EBreak(); }, false},
      {"EContinue", [] { throw EContinue(); }, false},
  };
  for (const Case& c : cases) {
    bool caught = false;
    // The inner handler is the one under test. The outer one takes what gets past it, so a row
    // that is not caught inside cannot end the loop.
    try {
      try {
        c.raise();
      } catch (const EScriptError&) {
        caught = true;
      }
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(caught, c.caughtAsScriptError) << c.name;
  }
  EXPECT_STREQ(EStop().what(), "");
  EXPECT_STREQ(EBreak().what(), "");
}

TEST(ScriptExceptions, FillMessageTakesArgumentsInOrder) {
  EXPECT_EQ(FillMessage("Array index (%d) out of bounds (dimension %d has bounds [0..%d])", {"10", "1", "9"}),
            "Array index (10) out of bounds (dimension 1 has bounds [0..9])");
  // A placeholder without an argument stays as text. A lone "%" is no placeholder, so "50%" below
  // leaves its argument unused.
  EXPECT_EQ(FillMessage("%s and %s", {"a"}), "a and %s");
  EXPECT_EQ(FillMessage("50%", {"a"}), "50%");
}

}  // namespace
}  // namespace halvane::test
