// break, continue and exit at every nesting of statements and loops, from the script and from a host
// command: the lines printed, how the run ended, and the host's message passes and stop questions, which
// show where the calls between the signal and the loop that takes it were cut short; and IF, ELSE and FOR
// statements, with errors raised inside them, which take a shorter way once their sites have matched. The
// counts were taken from the engine as it raised every signal as an exception and ran every statement through
// the whole call protocol, and the shorter ways must keep them. Under the host looked at at every call, a run
// of flat code makes one stop question and one message pass for the calls it stands for. Under the host
// looked at every eighth call, flat code counts as the calls it stands for, so the counts and where a stop
// lands are those of the calls themselves, as with the caches off, and the column was taken so. (While flat
// code made no looks of its own under such a host, nine of its cases counted fewer passes or questions, one
// counted one question more, and the second table's stop in the fifth pass landed an iteration later, at
// BEGIN.)
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/Script.h"
#include "script/ScriptExpressions.h"
#include "script/ScriptFormat.h"
#include "tests/script/FakeScriptHost.h"
#include "tests/script/ScriptTestFunctions.h"

namespace halvane::test {

namespace {

// A String as it is, anything else as an Integer's text.
void AppendStringOrInteger(std::string& output, const Variant& value) {
  output += value.Kind() == TVarKind::String ? value.AsString() : IntToStr(value.AsInteger());
}

// Brk: a host command that raises the loop signal itself.
class TBrkFunc final : public TFunction {
 public:
  TBrkFunc() : TFunction("BRK", {}, VOID) {}
  void Eval(int, TExprList, Variant&) override { throw EBreak(); }
};

struct TSignalOutcome {
  std::string output;
  std::string ended;  // "true"/"false" as Run returned, the signal's class, or the message shown
  int processed = 0;
  int asked = 0;
};

// `stopAt`: the message pass after which the host says it terminates; 0 for none.
TSignalOutcome RunUnder(const std::string& text, uint32_t callsPerLook, int stopAt = 0) {
  FakeScriptHost host(callsPerLook);
  host.onProcess = [&] {
    if (host.processed == stopAt) host.terminated = true;
  };
  TFuncs funcs;
  TScript script;
  TSignalOutcome outcome;
  funcs.Add(std::make_unique<TPrintFunc>(outcome.output, AppendStringOrInteger, " "));
  funcs.Add(std::make_unique<TBrkFunc>());
  script.SetFunctions(&funcs);
  script.SetText(text);
  try {
    outcome.ended = script.Run() ? "true" : "false";
  } catch (const EBreak&) {
    outcome.ended = "EBreak";
  } catch (const EContinue&) {
    outcome.ended = "EContinue";
  } catch (const EExit&) {
    outcome.ended = "EExit";
  } catch (const EScriptError& error) {
    outcome.ended = error.Message();
  }
  if (!host.shown.empty()) outcome.ended += " " + host.shown.back();
  outcome.processed = host.processed;
  outcome.asked = host.asked;
  return outcome;
}

// The same run with every call through the whole protocol (no kept matches, no flat code).
TSignalOutcome RunGeneralUnder(const std::string& text, uint32_t callsPerLook, int stopAt = 0) {
  SetCallCaches(false);
  const TSignalOutcome outcome = RunUnder(text, callsPerLook, stopAt);
  SetCallCaches(true);
  return outcome;
}

void ExpectSameOutcome(const TSignalOutcome& outcome, const TSignalOutcome& general,
                       const std::string& what) {
  EXPECT_EQ(outcome.output, general.output) << what;
  EXPECT_EQ(outcome.ended, general.ended) << what;
  EXPECT_EQ(outcome.processed, general.processed) << what;
  EXPECT_EQ(outcome.asked, general.asked) << what;
}

struct TSignalCase {
  const char* text;
  const char* output;
  const char* ended;
  int processed, asked;              // under a host looked at at every call
  int processedEighth, askedEighth;  // under one looked at every eighth call
};

}  // namespace

TEST(ScriptLoopSignalsTest, SignalsLeaveTheirStatementsAsTheyAlwaysHave) {
  const TSignalCase cases[] = {
      {"FOR i := 1 TO 5 DO BEGIN IF i = 3 THEN break; Print(i) END; Print(i)", "1 \n2 \n3 \n", "true", 14, 17,
       1, 3},
      {"i := 0; WHILE i < 6 DO BEGIN i := i + 1; IF i mod 2 = 0 THEN continue; Print(i) END; Print(i)",
       "1 \n3 \n5 \n6 \n", "true", 42, 51, 6, 12},
      {"i := 0; REPEAT i := i + 1; IF i > 4 THEN BEGIN Print('b'); break END ELSE IF i = 2 THEN continue; "
       "Print(i) UNTIL FALSE; Print(i)",
       "1 \n3 \n4 \nb \n5 \n", "true", 34, 40, 4, 7},
      {"FOR i := 1 TO 3 DO FOR j := 1 TO 3 DO BEGIN IF j = 2 THEN continue; IF i = 2 THEN break; Print(i, j) "
       "END; Print(i, j)",
       "1 1 \n1 3 \n3 1 \n3 3 \n4 4 \n", "true", 44, 53, 5, 8},
      {"FOR i := 1 TO 3 DO BEGIN WHILE TRUE DO BEGIN BEGIN IF i = 2 THEN BEGIN Print('e'); exit END END; "
       "break END; Print(i) END; Print('never')",
       "1 \ne \n", "true", 9, 20, 1, 4},
      {"i := 0; REPEAT i := i + 1; FOR j := 1 TO 2 DO REPEAT IF j = 2 THEN break ELSE BEGIN j := j + 1; "
       "continue END UNTIL FALSE; Print(i) UNTIL i = 3",
       "1 \n2 \n3 \n", "true", 40, 55, 5, 9},
      {"x := 0; WHILE TRUE DO BEGIN x := x + 1; IF x * 2 > 10 THEN break END; Print(x)", "6 \n", "true", 35,
       38, 5, 9},
      {"Print(1); break; Print(2)", "1 \n", "EBreak", 1, 3, 0, 1},
      {"Print(1); continue; Print(2)", "1 \n", "EContinue", 1, 3, 0, 1},
      {"IF TRUE THEN BEGIN Print(1); BEGIN break END; Print(2) END; Print(3)", "1 \n", "EBreak", 1, 6, 0, 1},
      {"BEGIN Print(1); exit; Print(2) END; Print(3)", "1 \n", "true", 1, 4, 0, 1},
      {"FOR i := 1 TO 3 DO IF i = 2 THEN exit ELSE Print(i)", "1 \n", "true", 5, 9, 0, 2},
      {"FOR i := 1 TO 5 DO BEGIN Print(i); IF i = 2 THEN Brk END; Print('after')", "1 \n2 \nafter \n", "true",
       10, 13, 1, 3},
      {"i := 0; WHILE TRUE DO BEGIN i := i + 1; IF i > 2 THEN BEGIN BEGIN Print(i); Brk END END END; "
       "Print(i)",
       "3 \n3 \n", "true", 19, 24, 2, 4},
      {"Print(0); Brk; Print(1)", "0 \n", "EBreak", 1, 3, 0, 1},
      {"FOR i := 1 TO 3 DO BEGIN IF i = 2 THEN break END; Print(i); z := 0; x := 1 div z", "2 \n",
       "Runtimeerror: Division by zero [Position 76]", 8, 14, 1, 3},
      {"FOR i := 1 TO 3 DO break(1)", "",
       "Runtimeerror: Too many arguments for function BREAK! [Position 20]", 0, 3, 0, 1},
      {"z := 0; WHILE TRUE DO BEGIN IF z = 1 THEN y := 1 div (z - 1); z := 1; continue END", "",
       "Runtimeerror: Division by zero [Position 50]", 7, 15, 0, 2},
      // IF, ELSE and FOR once their sites have matched, with errors raised inside them.
      {"SetArray(a, INTEGER, 5); s := 0; FOR i := 0 TO 6 DO IF a[i] > 0 THEN s := s + 1 ELSE a[i] := i; "
       "Print(s)",
       "", "Runtimeerror: Array index (5) out of bounds (dimension 1 has bounds [0..4]) [Position 56]", 22,
       29, 2, 6},
      {"n := 0; FOR i := 1 TO 20 DO IF i mod 3 = 0 THEN n := n + 1 ELSE IF i mod 5 = 0 THEN n := n + 10 ELSE "
       "IF i > 18 THEN break; Print(n)",
       "26 \n", "true", 121, 125, 19, 32},
      {"b := TRUE; FOR i := 1 TO 6 DO BEGIN IF b THEN Print(i) ELSE BEGIN b := NOT b; continue END; b := NOT "
       "b END",
       "1 \n3 \n5 \n", "true", 28, 40, 3, 6},
      {"FOR i := 1 TO 3 DO FOR j := i TO 3 DO IF (i + j) mod 2 = 0 THEN Print(i, j)",
       "1 1 \n1 3 \n2 2 \n3 3 \n", "true", 34, 34, 5, 7},
      {"FOR i := 1 TO 4 DO BEGIN IF i = 3 THEN y := 'a'; IF i < 3 THEN y := i; Print(y) END", "1 \n2 \n",
       "Runtimeerror: Variable Y expects type INTEGER instead of type STRING. [Position 40]", 17, 22, 2, 4},
      {"i := 0; REPEAT i := i + 1; IF i mod 2 = 0 THEN continue ELSE IF i > 7 THEN exit; Print(i) UNTIL "
       "FALSE",
       "1 \n3 \n5 \n7 \n", "true", 48, 61, 7, 13},
      {"n := 5; FOR i := 1 TO n DO BEGIN n := n - 1; FOR j := n DOWNTO 1 DO IF j = 2 THEN break ELSE "
       "Print(i, j) END",
       "1 4 \n1 3 \n2 3 \n4 1 \n", "true", 44, 50, 5, 9},
      {"z := 0; FOR i := 1 TO 3 DO IF 10 div (2 - i) > z THEN Print(i)", "1 \n",
       "Runtimeerror: Division by zero [Position 34]", 8, 13, 1, 2},
  };
  for (const TSignalCase& c : cases) {
    const TSignalOutcome every = RunUnder(c.text, 1);
    EXPECT_EQ(every.output, c.output) << c.text;
    EXPECT_EQ(every.ended, c.ended) << c.text;
    EXPECT_EQ(every.processed, c.processed) << c.text;
    EXPECT_EQ(every.asked, c.asked) << c.text;
    const TSignalOutcome eighth = RunUnder(c.text, 8);
    EXPECT_EQ(eighth.output, c.output) << c.text;
    EXPECT_EQ(eighth.ended, c.ended) << c.text;
    EXPECT_EQ(eighth.processed, c.processedEighth) << c.text;
    EXPECT_EQ(eighth.asked, c.askedEighth) << c.text;
    ExpectSameOutcome(eighth, RunGeneralUnder(c.text, 8), c.text);
  }
}

// The same signals inside loops and blocks that run again and again in an outer loop, which run them as one
// compiled block: break, continue and exit at every nesting, one raised by a host command inside a body, a
// FOR whose body changes its variable, errors raised inside; under hosts looked at every so many calls
// (each statement here stands for fewer), with the host saying it terminates after several passes, they
// must print, end, pass and ask as the calls do.
TEST(ScriptLoopSignalsTest, SignalsInsideCompiledBlocksLeaveAsTheCallsDo) {
  const char* const cases[] = {
      "FOR r := 1 TO 4 DO BEGIN i := 0; WHILE i < 6 DO BEGIN i := i + 1; IF i = r THEN continue; "
      "IF i > 4 THEN break; Print(r, i) END END; Print('end')",
      "FOR r := 1 TO 4 DO BEGIN i := 0; REPEAT i := i + 1; IF i = 2 THEN continue; IF i = r THEN break; "
      "Print(r, i) UNTIL i > 3 END",
      "FOR r := 1 TO 4 DO BEGIN FOR j := 1 TO 5 DO BEGIN IF j = 2 THEN continue; BEGIN IF j = r THEN "
      "BEGIN Print('b', r); break END END; Print(r, j) END END",
      "FOR r := 1 TO 4 DO BEGIN i := 0; WHILE TRUE DO BEGIN i := i + 1; IF i = 3 THEN BEGIN BEGIN Print(r); "
      "Brk END END; Print('in', i) END; Print('out', r) END",
      "FOR r := 1 TO 4 DO BEGIN j := 0; REPEAT j := j + 1; IF j = r THEN Brk ELSE Print(r, j) UNTIL j > 5 "
      "END",
      "FOR r := 1 TO 4 DO FOR j := 1 TO 3 DO WHILE TRUE DO BEGIN IF r = 3 THEN exit; Print(r, j); break END; "
      "Print('never')",
      "FOR r := 1 TO 4 DO BEGIN IF r = 3 THEN break; i := 0; WHILE i < 2 DO i := i + 1; Print(r, i) END; "
      "Print(r)",
      "FOR r := 1 TO 3 DO BEGIN FOR j := 1 TO 9 DO BEGIN j := j + r; Print(r, j) END; Print(j) END",
      "FOR r := 1 TO 3 DO FOR j := 3 DOWNTO 1 DO BEGIN IF j = 2 THEN continue; Print(r, j) END",
      "FOR r := 1 TO 4 DO BEGIN i := 0; WHILE i < 3 DO BEGIN i := i + 1; IF r = 3 THEN z := 1 div (i - 2); "
      "Print(r, i) END END",
      "FOR r := 1 TO 4 DO BEGIN j := 0; REPEAT j := j + 1; IF r = 4 THEN y := 'a'; y := j UNTIL j = 2; "
      "Print(y) END",
      "FOR r := 1 TO 3 DO BEGIN IF r = 2 THEN continue; Print(r); break(1) END",
  };
  for (const char* text : cases) {
    for (uint32_t host : {2u, 3u, 5u, 8u}) {
      for (int stopAt : {0, 2, 7, 19}) {
        ExpectSameOutcome(RunUnder(text, host, stopAt), RunGeneralUnder(text, host, stopAt),
                          std::to_string(host) + " " + std::to_string(stopAt) + ": " + text);
      }
    }
  }
}

TEST(ScriptLoopSignalsTest, AStopInALoopThatContinuesAndBreaksLandsAtTheSameCall) {
  const char* const text =
      "FOR i := 1 TO 100 DO BEGIN IF i mod 3 = 0 THEN continue; Print(i); IF i = 50 THEN break END";
  struct TStopCase {
    int stopAt;
    uint32_t callsPerLook;
    const char* output;
    const char* ended;
    int processed, asked;
  };
  const TStopCase cases[] = {
      {1, 1, "", "Runtimeerror: Script stopped. [Position 58]", 3, 7},
      {1, 8, "1 \n", "Runtimeerror: Script stopped. [Position 22]", 1, 3},
      {2, 1, "", "Runtimeerror: Script stopped. [Position 58]", 3, 7},
      {2, 8, "1 \n2 \n", "Runtimeerror: Script stopped. [Position 22]", 2, 4},
      {3, 1, "", "Runtimeerror: Script stopped. [Position 58]", 3, 7},
      {3, 8, "1 \n2 \n4 \n", "Runtimeerror: Script stopped. [Position 22]", 3, 6},
      {5, 1, "1 \n", "Runtimeerror: Script stopped. [Position 22]", 8, 10},
      {5, 8, "1 \n2 \n4 \n5 \n", "Runtimeerror: Script stopped. [Position 58]", 5, 9},
      {8, 1, "1 \n", "Runtimeerror: Script stopped. [Position 22]", 8, 10},
      {8, 8, "1 \n2 \n4 \n5 \n7 \n8 \n10 \n", "Runtimeerror: Script stopped. [Position 22]", 8, 13},
  };
  for (const TStopCase& c : cases) {
    const TSignalOutcome outcome = RunUnder(text, c.callsPerLook, c.stopAt);
    EXPECT_EQ(outcome.output, c.output) << c.stopAt << " " << c.callsPerLook;
    EXPECT_EQ(outcome.ended, c.ended) << c.stopAt << " " << c.callsPerLook;
    EXPECT_EQ(outcome.processed, c.processed) << c.stopAt << " " << c.callsPerLook;
    EXPECT_EQ(outcome.asked, c.asked) << c.stopAt << " " << c.callsPerLook;
    if (c.callsPerLook == 8) {
      ExpectSameOutcome(outcome, RunGeneralUnder(text, 8, c.stopAt), std::to_string(c.stopAt));
    }
  }
}

}  // namespace halvane::test
