// Where a stop lands: the application starts terminating in one of the host's message passes, and the first
// call that starts after that pass stops the script, at that call's position. A loop tests for a stop between
// its iterations too (a loop without calls must stop as well); a stop it finds is reported at the call it
// would run next, the same place a script without that test would give, and only a loop that runs no call
// at all stops at its own keyword.
#include <gtest/gtest.h>

#include <string>

#include "script/Script.h"
#include "tests/script/FakeScriptHost.h"

namespace halvane::test {
namespace {

struct TStopCase {
  const char* text;
  int stopAt;         // the message pass in which the application starts terminating
  const char* lands;  // the text of the call where the stop lands; "" when the run ends normally
};

// The run's message, or "" when it ends normally.
std::string RunStoppedAt(const std::string& text, uint32_t callsPerLook, int stopAt) {
  FakeScriptHost host(callsPerLook);
  host.onProcess = [&] {
    if (host.processed == stopAt) host.terminated = true;
  };
  TFuncs funcs;
  TScript script;
  script.SetFunctions(&funcs);
  script.SetText(text);
  try {
    script.Run();
  } catch (const EScriptError& error) {
    return error.Message();
  }
  return "";
}

std::string StoppedAt(const std::string& text, const std::string& call) {
  if (call.empty()) return "";
  const size_t at = text.find(call);
  EXPECT_NE(at, std::string::npos) << call;
  return "Runtimeerror: Script stopped. [Position " + std::to_string(at + 1) + "]";
}

TEST(ScriptStopPosition, AStopLandsAtTheNextCall) {
  const TStopCase cases[] = {
      // In the assignment's pass, or in the loop's own between iterations: the assignment comes next.
      {"WHILE TRUE DO x := 1", 1, "x := 1"},
      {"WHILE TRUE DO x := 1", 2, "x := 1"},
      {"WHILE TRUE DO x := 1", 9, "x := 1"},
      // A condition that is a call runs first in every iteration.
      {"i := 0; WHILE i < 1000 DO i := i + 1", 2, "i := i"},  // the condition's pass
      {"i := 0; WHILE i < 1000 DO i := i + 1", 3, "< 1000"},  // the sum's
      {"i := 0; WHILE i < 1000 DO i := i + 1", 5, "< 1000"},  // the loop's
      {"i := 0; WHILE i < 1000 DO BEGIN i := i + 1; j := i END", 4, "j := i"},
      {"i := 0; WHILE i < 1000 DO BEGIN i := i + 1; j := i END", 6, "< 1000"},
      {"REPEAT x := 1 UNTIL FALSE", 2, "x := 1"},
      {"i := 0; REPEAT inc(i) UNTIL i > 1000", 2, "> 1000"},
      {"i := 0; REPEAT inc(i) UNTIL i > 1000", 3, "> 1000"},
      {"i := 0; REPEAT inc(i) UNTIL i > 1000", 4, "inc(i)"},
      {"FOR i := 1 TO 1000 DO x := i", 2, "x := i"},
      // A loop that ends after the pass: the call after the loop stops it, or none does.
      {"REPEAT x := 1 UNTIL TRUE; y := 2", 1, "y := 2"},
      {"FOR i := 1 TO 2 DO x := i; y := 5", 2, "x := i"},
      {"FOR i := 1 TO 2 DO x := i; y := 5", 3, "y := 5"},
      {"FOR i := 1 TO 2 DO x := i; y := 5", 4, "y := 5"},
      {"FOR i := 1 TO 2 DO x := i", 4, ""},
      // No call in the loop: its own keyword.
      {"WHILE TRUE DO ;", 1, "WHILE"},
      {"x := 0; REPEAT UNTIL FALSE", 3, "REPEAT"},
  };
  for (const TStopCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " stopped in pass " + std::to_string(c.stopAt));
    EXPECT_EQ(RunStoppedAt(c.text, 1, c.stopAt), StoppedAt(c.text, c.lands));
  }
}

// A host looked at every so many calls sees the stop later, but still at the call that comes next: a loop's
// own test names it, and a run of flat code, which counts as the calls it stands for, makes the pass where
// they would and leaves the stop to the call after it.
TEST(ScriptStopPosition, ALoopNamesItsNextCallUnderAHostLookedAtSeldom) {
  const TStopCase cases[] = {
      {"WHILE TRUE DO x := 1", 1, "x := 1"},
      {"x := 0; WHILE TRUE DO x := x + 1", 1, "x := x"},
      {"x := 0; WHILE x >= 0 DO x := x + 1", 1, ">= 0"},
      // Five calls an iteration, the FOR's own step among them: the 256th pass counted is the first
      // assignment's. With a sixth, it is the last assignment's, and the loop's test names the next call.
      {"FOR i := 1 TO 100000 DO BEGIN x := i; y := x * 2 END", 1, "y := x"},
      {"FOR i := 1 TO 100000 DO BEGIN x := i; y := x * 2; z := 0 END", 1, "BEGIN"},
  };
  for (const TStopCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RunStoppedAt(c.text, 256, c.stopAt), StoppedAt(c.text, c.lands));
  }
}

}  // namespace
}  // namespace halvane::test
