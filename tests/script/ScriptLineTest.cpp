// The console's way of running a line: what it prints for a script error and
// for any other failure. A host command's exception becomes a run-time error
// at its call; only what escapes every call keeps the "Exception : " prefix.
#include "script/ScriptLine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "FakeScriptHost.h"
#include "script/ScriptDeclaration.h"
#include "script/ScriptRegistry.h"

namespace halvane::test {
namespace {

TEST(ScriptLineTest, PrintsScriptErrorsAsTheyAreAndOtherFailuresWithTheExceptionPrefix) {
  TFuncs funcs;
  TFunc fail;
  fail.SetDeclaration("Fail;");
  fail.SetOnEval([](TFunc*, TArgList&, Variant&) { throw std::runtime_error("the host said no"); });
  fail.SetFuncs(&funcs);
  TScript script;
  script.SetFunctions(&funcs);

  struct Case {
    const char* line;
    bool ok;
    std::vector<std::string> printed;
  };
  const Case cases[] = {
      {"x := 1 + 2", true, {}},
      {"x := ;", false, {"Syntaxerror: Expression expected. [Position 6]"}},
      {"x := 1 div 0", false, {"Runtimeerror: Division by zero [Position 8]"}},
      {"x := 1; Fail; x := 2", false, {"Runtimeerror: the host said no [Position 9]"}},
      {"x := 1; break; x := 2", false, {"Exception : "}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> printed;
    EXPECT_EQ(RunScriptLine(script, c.line, [&](const std::string& m) { printed.push_back(m); }), c.ok)
        << c.line;
    EXPECT_EQ(printed, c.printed) << c.line;
  }
}

// A NUL byte in a message's detail (a bad character of the text, a string a function quotes) is part of the
// message to its end, on the console and in the message box alike.
TEST(ScriptLineTest, MessagesAreByteStringsToTheEnd) {
  using namespace std::string_literals;
  FakeScriptHost host;
  TFuncs funcs;
  TScript script;
  script.SetFunctions(&funcs);
  const std::pair<std::string, std::string> cases[] = {
      {"x :=\0 1"s, "Syntaxerror: Invalid character (\"\0\", 0) [Position 5]"s},
      {"x := StrToInt('a'#0'b')", "Runtimeerror: 'a\0b' is not a valid integer value [Position 6]"s},
      {"x := format('%q'#0, 1)",
       "Runtimeerror: Format '%q\0' invalid or incompatible with argument [Position 6]"s},
      {"x := format('%*d'#0, 5)", "Runtimeerror: No argument for format '%*d\0' [Position 6]"s},
  };
  for (const auto& [line, message] : cases) {
    std::vector<std::string> printed;
    EXPECT_FALSE(RunScriptLine(script, line, [&](const std::string& m) { printed.push_back(m); }));
    EXPECT_EQ(printed, std::vector<std::string>{message}) << line;
  }
  script.SetExceptions(false);
  for (const auto& [line, message] : cases) {
    script.SetText(line);
    if (script.Compile()) {
      EXPECT_FALSE(script.Run());
    }
  }
  std::vector<std::string> expected;
  for (const auto& [line, message] : cases) expected.push_back(message);
  EXPECT_EQ(host.shown, expected);
}

}  // namespace
}  // namespace halvane::test
