// Operator chains against the trace of their evaluation: every operand that is a host command, every stop
// question and message pass of the host, the values printed and the errors with their positions, at the
// first run and once the call sites have matched, bound their direct calls and made their flat code. The
// expected traces were taken from the engine as it evaluated a chain by recursing along it; the work list
// that evaluates a long chain now must keep every one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "script/Script.h"
#include "script/ScriptValueText.h"
#include "tests/script/ScriptTestFunctions.h"

namespace halvane::test {
namespace {

// A host that writes each question whether it terminates as '?' and each message pass as '|' into the
// trace, and terminates after the pass numbered `stopAfterPass`.
class TTracingHost final : public IScriptHost {
 public:
  TTracingHost(std::string& trace, uint32_t callsPerLook) : trace_(trace), callsPerLook_(callsPerLook) {
    SetScriptHost(this);
  }
  ~TTracingHost() override { SetScriptHost(nullptr); }
  bool Terminated() override {
    trace_ += '?';
    return terminated_;
  }
  void ProcessMessages() override {
    trace_ += '|';
    if (++passes_ == stopAfterPass) terminated_ = true;
  }
  void ShowMessage(const std::string&) override {}
  uint32_t CallsPerLook() const override { return callsPerLook_; }

  int stopAfterPass = 0;

 private:
  std::string& trace_;
  uint32_t callsPerLook_;
  int passes_ = 0;
  bool terminated_ = false;
};

// How a chain is run: under a host asked at every call or every 8 calls, or under the quiet default host;
// with the call sites' caches or without.
struct TMode {
  uint32_t callsPerLook;  // 0: no host
  bool caches = true;
  int stopAfterPass = 0;
};

// Compiles and runs `text` in a component whose host commands write into the trace: F(n), S(s) and B(b)
// write their name and argument and return the argument; Halt(n) requests the script's stop and returns n;
// Out(v) writes "=" and the value. The trace ends in the error the run raised, if any.
std::string TraceOf(const std::string& text, const TMode& mode) {
  std::string trace;
  std::optional<TTracingHost> host;
  if (mode.callsPerLook) host.emplace(trace, mode.callsPerLook);
  if (host) host->stopAfterPass = mode.stopAfterPass;
  SetCallCaches(mode.caches);
  TFuncs funcs;
  const auto echo = [&trace](char name) {
    return [&trace, name](int, TExprList args, Variant& result) {
      Variant scratch;
      result = args[0]->ValueOf(scratch);
      trace += name;
      AppendValueText(trace, result);
    };
  };
  AddFunction(funcs, "F", INTEGER, {{INTEGER}}, echo('f'));
  AddFunction(funcs, "S", STRING, {{STRING}}, echo('s'));
  AddFunction(funcs, "B", BOOLEAN, {{BOOLEAN}}, echo('b'));
  AddFunction(funcs, "HALT", INTEGER, {{INTEGER}}, [&](int, TExprList args, Variant& result) {
    Variant scratch;
    result = args[0]->ValueOf(scratch);
    trace += 'h';
    funcs.SetStopRequested(true);
  });
  AddFunction(funcs, "OUT", VOID, {{ALL}}, [&trace](int, TExprList args, Variant&) {
    Variant scratch;
    trace += '=';
    AppendValueText(trace, args[0]->ValueOf(scratch));
    trace += ' ';
  });
  TScript script;
  script.SetFunctions(&funcs);
  script.SetText(text);
  EXPECT_TRUE(script.Compile()) << text;
  trace.clear();
  try {
    script.Run();
  } catch (const EScriptError& e) {
    trace += " ";
    trace += e.what();
  }
  SetCallCaches(true);
  return trace;
}

// The trace without the host's questions and passes, and how many of each it held.
std::string Events(const std::string& trace) {
  std::string events;
  for (char c : trace) {
    if (c != '?' && c != '|') events += c;
  }
  return events;
}

std::string Looks(const std::string& trace) {
  return std::to_string(std::count(trace.begin(), trace.end(), '?')) + "/" +
         std::to_string(std::count(trace.begin(), trace.end(), '|'));
}

struct TChainCase {
  const char* chain;  // the expression, run three times in a loop
  // The whole run's trace under a host asked at every call; the questions and passes ("?/|") without the
  // sites' caches, and under a host asked every 8 calls, which see the same events as the quiet host.
  const char* trace;
  const char* uncachedLooks;
  const char* everyEighthLooks;
};

// The chains run inside FOR i := 1 TO 3 DO Out(...), so that the third run finds every site matched and
// every direct call bound; x is 2, y 3, t TRUE and u 'u'.
constexpr TChainCase kChains[] = {
    // + and - of one level, mixed, - not being associative: 1 + (2 - (3 + (4 - 5))).
    {"F(1) + F(2) - F(3) + F(4) - F(5)",
     "??|?|?|?|?|????f1|??f2|??f3|??f4|?f5|||||=1 ||????f1|??f2|??f3|??f4|?f5|||||=1 "
     "||????f1|??f2|??f3|??f4|?f5|||||=1 ||?||",
     "40/40", "8/5"},
    {"F(10) - F(4) - F(3) - F(2) - F(1)",
     "??|?|?|?|?|????f10|??f4|??f3|??f2|?f1|||||=8 ||????f10|??f4|??f3|??f2|?f1|||||=8 "
     "||????f10|??f4|??f3|??f2|?f1|||||=8 ||?||",
     "40/40", "8/5"},
    // / and div, neither associative, and * and mod.
    {"F(8) / F(4) / F(2) / F(1) / F(3)",
     "??|?|?|?|?|????f8|??f4|??f2|??f1|?f3|||||=12 ||????f8|??f4|??f2|??f1|?f3|||||=12 "
     "||????f8|??f4|??f2|??f1|?f3|||||=12 ||?||",
     "40/40", "8/5"},
    {"F(64) div F(8) div F(4) div F(2) * F(3) mod F(5)",
     "??|?|?|?|?|????f64|??f8|??f4|??f2|??f3|?f5|||| Runtimeerror: Division by zero [Position 101]", "19/14",
     "3/1"},
    // Strings joined, with constants and variables between the calls.
    {"S('a') + 'b' + u + S('c') + 'd' + u + S('e')",
     "??|?|?|?|?|????sa|????sc|???se|||||||=abucdue ||????sa|????sc|???se|||||||=abucdue "
     "||????sa|????sc|???se|||||||=abucdue ||?||",
     "40/40", "8/5"},
    // AND, OR and XOR, which always evaluate both operands, over comparisons and calls.
    {"B(TRUE) or B(FALSE) xor B(TRUE) or B(FALSE) xor t or B(TRUE)",
     "??|?|?|?|?|????bTrue|??bFalse|??bTrue|??bFalse|??bTrue||||||=True "
     "||????bTrue|??bFalse|??bTrue|??bFalse|??bTrue||||||=True "
     "||????bTrue|??bFalse|??bTrue|??bFalse|??bTrue||||||=True ||?||",
     "43/43", "8/5"},
    {"(F(1) < F(2)) and (F(3) = 3) and B(TRUE) and t and (F(4) <> 4) and B(TRUE)",
     "??|?|?|?|?|?????f1|?f2||???f3||??bTrue|????f4||?bTrue||||||=False "
     "||?????f1|?f2||???f3||??bTrue|????f4||?bTrue||||||=False "
     "||?????f1|?f2||???f3||??bTrue|????f4||?bTrue||||||=False ||?||",
     "55/55", "11/6"},
    {"F(1) + F(2) + F(3) + F(4) + F(5) + F(6) + F(7) > F(8) + F(9) + F(10) + F(11)",
     "??|?|?|?|?|?????f1|??f2|??f3|??f4|??f5|??f6|?f7|||||||??f8|??f9|??f10|?f11|||||=False "
     "||?????f1|??f2|??f3|??f4|??f5|??f6|?f7|||||||??f8|??f9|??f10|?f11|||||=False "
     "||?????f1|??f2|??f3|??f4|??f5|??f6|?f7|||||||??f8|??f9|??f10|?f11|||||=False ||?||",
     "76/76", "13/9"},
    // A chain whose right operand is a chain of the next level, and operands in parentheses.
    {"F(1) + F(2) * F(3) * F(4) * F(5) - F(6) + (F(7) + F(8) + F(9) + F(10)) + F(11)",
     "??|?|?|?|?|????f1|???f2|??f3|??f4|?f5||||??f6|???f7|??f8|??f9|?f10||||?f11|||||=70 "
     "||????f1|???f2|??f3|??f4|?f5||||??f6|???f7|??f8|??f9|?f10||||?f11|||||=70 "
     "||????f1|???f2|??f3|??f4|?f5||||??f6|???f7|??f8|??f9|?f10||||?f11|||||=70 ||?||",
     "76/76", "16/9"},
    // Variables and constants only in the far part of the chain, which runs as flat code once it may.
    {"F(1) + x + F(2) + x * y + x + y + x + y + x + y",
     "??|?|?|?|?|????f1|???f2|??|?????|||||||||=26 ||????f1|???f2|??|?????|||||||||=26 "
     "||????f1|???f2|?||||=26 ||?||",
     "49/49", "8/6"},
    {"F(1) - x - y - x - y - x - y - x",
     "??|?|?|?|?|????f1|??????|||||||=2 ||????f1|??????|||||||=2 ||????f1|?||=2 ||?||", "37/37", "7/4"},
    {"x + y + x + y + x + y + x + y", "??|?|?|?|?|?????????|||||||=20 ||?????????|||||||=20 ||???|=20 ||?||",
     "34/34", "7/4"},
    // Constants at the far end, which the call passes as they are.
    {"F(1) + F(2) + F(3) + F(4) - 1",
     "??|?|?|?|?|????f1|??f2|??f3|??f4|||||=9 ||????f1|??f2|??f3|??f4|||||=9 ||????f1|??f2|??f3|??f4|||||=9 "
     "||?||",
     "37/37", "7/4"},
    {"x - y - x - F(4) - 1", "??|?|?|?|?|???????f4|||||=-2 ||???????f4|||||=-2 ||???????f4|||||=-2 ||?||",
     "28/28", "5/3"},
    {"S('a') + S('b') + S('c') + S('d') + 'e'",
     "??|?|?|?|?|????sa|??sb|??sc|??sd|||||=abcde ||????sa|??sb|??sc|??sd|||||=abcde "
     "||????sa|??sb|??sc|??sd|||||=abcde ||?||",
     "37/37", "7/4"},
    {"F(9) div F(2) * F(3) mod F(4) * 2",
     "??|?|?|?|?|????f9|??f2|??f3|??f4|||||=1 ||????f9|??f2|??f3|??f4|||||=1 ||????f9|??f2|??f3|??f4|||||=1 "
     "||?||",
     "37/37", "7/4"},
    // Errors: a pattern that does not fit before its operands run, a division by zero in a left operand and
    // at the far end, a variable not defined, an array element out of bounds.
    {"F(1) + F(2) + 'a' * F(3) + F(4) + F(5)",
     "??|?|?|?|?|????f1|??f2|?? Runtimeerror: Function * expects type INTEGER/FLOAT instead of type STRING "
     "at argument 1 [Position 104]",
     "14/7", "2/0"},
    {"F(1) + F(2) + F(3) div F(0) + F(4) + F(5)",
     "??|?|?|?|?|????f1|??f2|???f3|?f0| Runtimeerror: Division by zero [Position 105]", "16/9", "3/1"},
    {"F(1) + F(2) + F(3) + F(4) + F(5) div F(0)",
     "??|?|?|?|?|????f1|??f2|??f3|??f4|??f5|?f0| Runtimeerror: Division by zero [Position 119]", "19/11",
     "3/1"},
    {"F(1) + F(2) + F(3) + nothing + F(4) + F(5)",
     "??|?|?|?|?|????f1|??f2|??f3|? Runtimeerror: The arguments don't fit to a parameter "
     "pattern:\n\rArguments: (VAR VOID, FUNC INTEGER/FLOAT/STRING)\n\rParameter patterns:\n\r(INTEGER/FLOAT, "
     "INTEGER/FLOAT)\n\r(STRING, STRING)\n\rFunction: + [Position 115]",
     "15/8", "3/1"},
    {"F(1) + F(2) + a[F(7)] + F(4) + F(5) + F(6)",
     "??|?|?|?|?|????f1|??f2|???f7| Runtimeerror: Array index (7) out of bounds (dimension 1 has bounds "
     "[0..2]) [Position 100]",
     "15/8", "2/1"},
    {"F(1) + F(2) + F(3) + F(4) + F(5) + S('a')",
     "??|?|?|?|?|????f1|??f2|??f3|??f4|? Runtimeerror: The arguments don't fit to a parameter "
     "pattern:\n\rArguments: (FUNC INTEGER, FUNC STRING)\n\rParameter patterns:\n\r(INTEGER/FLOAT, "
     "INTEGER/FLOAT)\n\r(STRING, STRING)\n\rFunction: + [Position 119]",
     "17/9", "3/1"},
    {"F(1) + F(2) + F(3) + F(4) + F(5) + x + 2147483647 * y",
     "??|?|?|?|?|????f1|??f2|??f3|??f4|??f5|??|||||||=-2147483634 "
     "||????f1|??f2|??f3|??f4|??f5|??|||||||=-2147483634 ||????f1|??f2|??f3|??f4|??f5|?||||||=-2147483634 "
     "||?||",
     "49/49", "9/6"},
    // A stop requested by an operand lands at the next call.
    {"F(1) + F(2) + Halt(3) + F(4) + F(5) + F(6)",
     "??|?|?|?|?|????f1|??f2|??h|? Runtimeerror: Script stopped. [Position 115]", "15/8", "3/1"},
};

std::string Program(const std::string& chain) {
  return "x := 2; y := 3; t := TRUE; u := 'u'; SetArray(a, INTEGER, 3); FOR i := 1 TO 3 DO Out(" + chain +
         ")";
}

TEST(ScriptOperatorChain, EvaluatesAsTheRecursionDid) {
  for (const TChainCase& c : kChains) {
    const std::string program = Program(c.chain);
    const std::string trace = TraceOf(program, {1});
    EXPECT_EQ(trace, c.trace) << c.chain;
    const std::string uncached = TraceOf(program, {1, false});
    EXPECT_EQ(Events(uncached), Events(trace)) << c.chain;
    EXPECT_EQ(Looks(uncached), c.uncachedLooks) << c.chain;
    const std::string everyEighth = TraceOf(program, {8});
    EXPECT_EQ(Events(everyEighth), Events(trace)) << c.chain;
    EXPECT_EQ(Looks(everyEighth), c.everyEighthLooks) << c.chain;
    EXPECT_EQ(TraceOf(program, {0}), Events(trace)) << c.chain;
  }
}

// Where a stop lands: the host terminates after its first, second, ... message pass, and for each the run
// has made so many operand calls ("f" events) and stops at a position: "calls@position", or "ran".
std::string StopsAfterEachPass(const std::string& program, uint32_t callsPerLook) {
  std::string stops;
  for (int pass = 1;; ++pass) {
    const std::string events = Events(TraceOf(program, {callsPerLook, true, pass}));
    const size_t at = events.find("[Position ");
    if (!stops.empty()) stops += ' ';
    if (at == std::string::npos) return stops + "ran";
    stops += std::to_string(std::count(events.begin(), events.end(), 'f')) + "@" +
             events.substr(at + 10, events.find(']', at) - at - 10);
  }
}

TEST(ScriptOperatorChain, AStopLandsAtTheCallTheRecursionStoppedAt) {
  const std::pair<const char*, const char*> programs[] = {
      {"Out(F(1) + F(2) - F(3) + F(4) * F(5) + F(6) - F(7) + F(8))",
       "1@17 2@24 3@38 4@33 5@45 5@45 6@52 7@54 ran"},
      {"x := 2; FOR i := 1 TO 3 DO Out(F(1) + F(2) + x + x * x + x + x + x + x)",
       "0@9 1@44 2@48 2@60 2@28 2@28 2@28 2@28 2@28 2@28 2@28 2@28 2@28 3@44 4@48 4@60 4@28 4@28 4@28 4@28 "
       "4@28 4@28 4@28 4@28 4@28 5@44 6@48 ran"},
  };
  for (const auto& [program, stops] : programs) {
    EXPECT_EQ(StopsAfterEachPass(program, 1), stops) << program;
  }
}

}  // namespace
}  // namespace halvane::test
