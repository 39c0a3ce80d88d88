#include "script/Script.h"

#include <gtest/gtest.h>

#include <string>

#include "FakeScriptHost.h"
#include "ScriptTestFunctions.h"
#include "script/ScriptDeclaration.h"
#include "script/ScriptFormat.h"

namespace halvane::test {
namespace {

// A registry with an Out command that writes its arguments' texts, and a script component over it, wired like
// the main window's form: declaration, handler, registry.
class ScriptFixture : public ::testing::Test {
 protected:
  ScriptFixture() {
    out.SetDeclaration("Out(ALL OPEN);");
    out.SetOnEval([this](TFunc*, TArgList& args, Variant&) {
      for (int i = 0; i < args.Count(); ++i) {
        Variant v;
        const Variant& value = args.Items(i)->ValueOf(v);
        switch (value.Kind()) {
          case TVarKind::Integer:
            output += std::to_string(value.AsInteger());
            break;
          case TVarKind::Double:
            output += FloatToStr(value.AsFloat());
            break;
          case TVarKind::Boolean:
            output += value.AsBoolean() ? "True" : "False";
            break;
          case TVarKind::String:
            output += value.AsString();
            break;
          default:
            output += "?";
            break;
        }
      }
      output += "|";
    });
    out.SetFuncs(&funcs);
    script.SetFunctions(&funcs);
  }

  // The output of running the text, or the message of the script error it gave.
  std::string Run(const std::string& text) {
    output.clear();
    script.SetText(text);
    try {
      EXPECT_TRUE(script.Run());
    } catch (const EScriptError& e) {
      return output + e.what();
    }
    return output;
  }

  FakeScriptHost host;
  TFuncs funcs;
  TFunc out;
  TScript script;
  std::string output;
};

TEST_F(ScriptFixture, ScriptsRunToTheirOutput) {
  const std::pair<const char*, const char*> cases[] = {
      {"out(10 - 4 - 3, ' ', 12 / 6 / 2)", "9 4|"},
      {"x := 1; out(x); x := x + 1; out(x)", "1|2|"},
      {"i := 0; WHILE i < 5 DO i := i + 1; out(i)", "5|"},
      {"FOR i := 1 TO 3 DO out(i); out(i)", "1|2|3|4|"},
      {"FOR i := 3 DOWNTO 1 DO out(i)", "3|2|1|"},
      {"i := 0; REPEAT inc(i) UNTIL i >= 3; out(i)", "3|"},
      {"IF 1 < 2 THEN out('yes') ELSE out('no')", "yes|"},
      {"IF 1 > 2 THEN out('yes') ELSE out('no')", "no|"},
      {"IF true THEN ; out('after')", "after|"},
      {"BEGIN out(1); BEGIN out(2) END; out(3) END", "1|2|3|"},
      {"CONST N = 5; out(N * N)", "25|"},
      {"SetArray(a, INTEGER, 3); a[1] := 7; out(a[0], a[1], length(a))", "073|"},
      {"SetArray(g, STRING, 2, 2); g[1, 1] := 'x'; out(g[1, 1], length(g[0, 0]))", "x0|"},
      {"s := ''; FOR i := 1 TO 3 DO s := s + copy('abc', i, 1); out(s, pos('c', s))", "abc3|"},
      {"out(format('a=%d b=%s!', 5, 'x'))", "a=5 b=x!|"},
      {"out(Type(x)); x := 2.5; out(Type(x))", "33|40|"},
      {"out(1); exit; out(2)", "1|"},
      {"FOR i := 1 TO 10 DO BEGIN IF i = 3 THEN break; out(i) END", "1|2|"},
      {"now := 5; out('ok')", "ok|"},
      {"x := 2147483647 + 1; out(x)", "-2147483648|"},
      {"out(INTEGER, FLOAT, STRING, BOOLEAN)", "48162|"},
      {"out", "|"},
      {"", ""},
      {"out(x)", "Runtimeerror: Variable X is not defined. [Position 5]"},
      {"x := 1; x := 2.5",
       "Runtimeerror: Variable X expects type INTEGER instead of type FLOAT. [Position 9]"},
      {"x := 'a'; out(x * 2)",
       "Runtimeerror: Function * expects type INTEGER/FLOAT instead of type VAR STRING at argument 1 "
       "[Position 17]"},
      {"x := 'a'; out(x < 2)",
       "Runtimeerror: The arguments don't fit to a parameter pattern:\n\rArguments: (VAR STRING, INTEGER)\n\r"
       "Parameter patterns:\n\r(INTEGER/FLOAT, INTEGER/FLOAT)\n\r(STRING, STRING)\n\r(BOOLEAN, BOOLEAN)\n\r"
       "Function: < [Position 17]"},
      {"z := 0; out(1); out(5 div z)", "1|Runtimeerror: Division by zero [Position 23]"},
      {"CONST N = 5; N := 6",
       "Runtimeerror: Function SET expects type VAR VOID/INTEGER/FLOAT/STRING/BOOLEAN instead of type "
       "INTEGER at "
       "argument 1 [Position 14]"},
      {"SetArray(a, INTEGER, 2); out(a[2])",
       "Runtimeerror: Array index (2) out of bounds (dimension 1 has bounds [0..1]) [Position 30]"},
      // The empty result of a VOID command leaves a fresh variable holding nothing.
      {"x := out; out(x)", "|Runtimeerror: Variable X is not defined. [Position 15]"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Run(text), expected) << text;
}

TEST_F(ScriptFixture, VariablesStartEmptyAtEveryRun) {
  EXPECT_EQ(Run("out(x); x := 1"), "Runtimeerror: Variable X is not defined. [Position 5]");
  // The same compiled tree again: x was cleared.
  output.clear();
  EXPECT_THROW(script.Run(), ERuntimeError);
  EXPECT_EQ(Run("x := 1; out(x)"), "1|");
  output.clear();
  script.Run();
  EXPECT_EQ(output, "1|");
}

TEST_F(ScriptFixture, WritingTheTextForcesARecompile) {
  script.SetText("out(1)");
  EXPECT_TRUE(script.Compile());
  EXPECT_TRUE(script.Compiled());
  script.SetText("out(1)");
  EXPECT_FALSE(script.Compiled());
  EXPECT_NE(script.Root(), nullptr);  // kept until the next compile
  script.Run();
  EXPECT_TRUE(script.Compiled());
}

TEST_F(ScriptFixture, MissingRegistryFailsWhateverExceptionsSays) {
  for (bool exceptions : {true, false}) {
    TScript lone;
    lone.SetExceptions(exceptions);
    lone.SetText("x := 1");
    ExpectError<std::runtime_error>([&] { lone.Run(); }, "Property \"Functions\" is not defined");
  }
  EXPECT_TRUE(host.shown.empty());
}

TEST_F(ScriptFixture, ShownErrorsGoToTheMessageBox) {
  script.SetExceptions(false);
  script.SetText("x := ");
  ExpectError<std::runtime_error>([&] { script.Run(); }, "Script isn't compiled!");
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0], "Syntaxerror: Expression expected. [Position 3]");
  script.SetText("out(y)");
  EXPECT_FALSE(script.Run());
  ASSERT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(host.shown[1], "Runtimeerror: Variable Y is not defined. [Position 5]");
  EXPECT_FALSE(script.Running());
}

TEST_F(ScriptFixture, LoopSignalsOutsideLoopsEscapeAsPlainExceptions) {
  script.SetText("out(1); break; out(2)");
  try {
    script.Run();
    ADD_FAILURE();
  } catch (const EScriptError&) {
    ADD_FAILURE() << "a script error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "");
  }
  EXPECT_FALSE(script.Running());
  script.SetText("continue");
  EXPECT_THROW(script.Run(), EContinue);
}

TEST_F(ScriptFixture, NestedRunsAndCompilesAreRefused) {
  TFunc again;
  again.SetDeclaration("Again: INTEGER;");
  int nested = 0;
  again.SetOnEval([&](TFunc*, TArgList&, Variant& result) {
    nested += script.Run() ? 100 : 1;
    nested += script.Compile() ? 100 : 1;
    result = 3;
  });
  again.SetFuncs(&funcs);
  EXPECT_EQ(Run("out(Again)"), "3|");
  EXPECT_EQ(nested, 2);
  // Also while compiling: a constant's value is a call like any other.
  nested = 0;
  EXPECT_EQ(Run("CONST c = Again; out(c)"), "3|");
  EXPECT_EQ(nested, 2);
  // And from a window message handled between calls, with the text changed by it: the run goes on.
  host.onProcess = [&] {
    if (!script.Running()) return;
    script.SetText("out('other')");
    EXPECT_FALSE(script.Run());
  };
  EXPECT_EQ(Run("out(1); out(2)"), "1|2|");
  host.onProcess = nullptr;
  output.clear();
  script.Run();
  EXPECT_EQ(output, "other|");
}

TEST_F(ScriptFixture, StopsAtTheNextCallWhenTheApplicationTerminates) {
  int calls = 0;
  host.onProcess = [&] {
    if (++calls == 5) host.terminated = true;
  };
  EXPECT_EQ(Run("i := 0; WHILE true DO inc(i)").substr(0, 29), "Runtimeerror: Script stopped.");
  host.terminated = false;
  // A loop that makes no call of its own stops too.
  for (const char* endless : {"WHILE TRUE DO ;", "REPEAT UNTIL FALSE", "b := true; WHILE b DO ;"}) {
    calls = 0;
    EXPECT_EQ(Run(endless).substr(0, 29), "Runtimeerror: Script stopped.") << endless;
    host.terminated = false;
  }
  EXPECT_FALSE(script.Running());
}

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// A chain of operators is no nesting: a million terms compile and run, folded or not, grouped to the right
// (a - b - c is a - (b - c)) whatever their number. Unfolded, such a chain is a tree a million calls deep,
// which running and freeing walk without recursing along it; an error at its far end comes out as anywhere
// else.
TEST_F(ScriptFixture, LongOperatorChainsRunGroupedToTheRight) {
  const int million = 1000000;
  const std::string sum = "y := 1; x := y" + Repeat(" + y", million - 1);
  const int n = 30000;
  const std::pair<std::string, std::string> cases[] = {
      {"x := 0" + Repeat(" + 1", million - 1) + "; out(x)", "999999|"},
      {sum + "; out(x)", "1000000|"},
      // 1 - (1 - (1 - ...)) is 1 for an odd number of terms and 0 for an even one.
      {"y := 1; out(y" + Repeat(" - y", n) + ")", "1|"},
      {"y := 1; out(y" + Repeat(" - y", n - 1) + ")", "0|"},
      // 2 div (2 div (... (2 div 2))) is 1 for an even number of terms and 2 for an odd one.
      {"y := 2; out(y" + Repeat(" div y", n - 1) + ")", "1|"},
      {"y := 2; out(y" + Repeat(" div y", n) + ")", "2|"},
      {"b := true; out(b" + Repeat(" and b", n - 1) + ", b" + Repeat(" and b", n - 1) + " and false)",
       "TrueFalse|"},
      {"y := 1; x := y" + Repeat(" + y", n) + " - 'a'",
       "Runtimeerror: Function - expects type INTEGER/FLOAT instead of type STRING at argument 2 [Position " +
           std::to_string(14 + 4 * n + 2) + "]"},
  };
  for (const auto& [text, output] : cases) EXPECT_EQ(Run(text), output) << text.substr(0, 40);
}

TEST_F(ScriptFixture, BlockingRunsProcessNoMessages) {
  script.SetBlocking(true);
  Run("FOR i := 1 TO 100 DO out(i)");
  EXPECT_EQ(host.processed, 0);
  script.SetBlocking(false);
  Run("x := 1");
  EXPECT_EQ(host.processed, 2);  // SET and SCRIPT
}

TEST_F(ScriptFixture, PredefinedItemsSurviveCompilesAndRuns) {
  auto counter = std::make_unique<TVariable>("counter");
  counter->SetValue(Variant(10));
  TDataItem* kept = counter.get();
  EXPECT_TRUE(script.AddPredefined(std::move(counter)));
  EXPECT_TRUE(script.AddPredefined(std::make_unique<TConstant>("Limit", Variant(3))));
  EXPECT_EQ(Run("counter := counter + limit; out(counter)"), "13|");
  EXPECT_EQ(Run("counter := counter + limit; out(counter)"), "16|");  // not reset by a run
  EXPECT_TRUE(kept->Predefined);
  ASSERT_GE(script.DataItems().size(), 2u);
  EXPECT_EQ(script.DataItems()[0], kept);
  script.ClearPredefined();
  EXPECT_FALSE(script.Compiled());
  EXPECT_EQ(Run("out(counter)"), "Runtimeerror: Variable COUNTER is not defined. [Position 5]");
}

TEST_F(ScriptFixture, ATreeIsNeverRunAfterItsRegistryIsGone) {
  auto registry = std::make_unique<TFuncs>();
  TScript other;
  other.SetFunctions(registry.get());
  other.SetText("x := 1");
  EXPECT_TRUE(other.Compile());
  registry.reset();
  EXPECT_EQ(other.Functions(), nullptr);
  EXPECT_EQ(other.Root(), nullptr);
  EXPECT_FALSE(other.Compiled());
  ExpectError<std::runtime_error>([&] { other.Run(); }, "Property \"Functions\" is not defined");

  // Another registry: the old tree is bound to the old functions and goes too.
  script.SetText("out(1)");
  EXPECT_TRUE(script.Compile());
  TFuncs second;
  script.SetFunctions(&second);
  EXPECT_EQ(script.Root(), nullptr);
  EXPECT_EQ(Run("out(1)"), "Syntaxerror: Function OUT is not defined [Position 1]");
}

}  // namespace
}  // namespace halvane::test
