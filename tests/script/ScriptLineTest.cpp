// The console's way of running a line: what it prints for a script error and
// for any other failure. A host command's exception becomes a run-time error
// at its call; only what escapes every call keeps the "Exception : " prefix.
#include "script/ScriptLine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace halvane::test
