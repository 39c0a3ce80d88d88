// The cached paths of the call protocol (kept matches, direct calls, appends in place, flat code) against
// the general path: the same scripts run with the caches on and off (SetCallCaches) must print the same
// bytes and end with the same error at the same position, under a host that counts its message passes and
// under the quiet one, and with the same message passes and questions to the host where the host's count
// spans every run of flat code (ExpectSameCounts). The scripts come from a generated table mixing the value
// kinds, node kinds and operators, plus cases that break a cache's guard in mid-run.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "script/Script.h"
#include "script/ScriptFormat.h"
#include "script/ScriptText.h"
#include "tests/script/FakeScriptHost.h"
#include "tests/script/ScriptTestFunctions.h"

namespace halvane::test {

namespace {

// Appends every argument's kind and exact value (a Float by its bits) to the output, then a line end.
void AppendExact(std::string& out, const Variant& value) {
  switch (value.Kind()) {
    case TVarKind::Integer:
      out += "i" + IntToStr(value.AsInteger());
      break;
    case TVarKind::Double: {
      char bits[24];
      std::snprintf(bits, sizeof bits, "f%016llx",
                    static_cast<unsigned long long>(std::bit_cast<uint64_t>(value.AsFloat())));
      out += bits;
      break;
    }
    case TVarKind::Boolean:
      out += value.AsBoolean() ? "T" : "F";
      break;
    case TVarKind::String:
      out += "s'" + value.AsString() + "'";
      break;
    case TVarKind::Array:
      out += "a" + std::to_string(value.AsArray().ElementCount());
      break;
    default:
      out += "?";
      break;
  }
}

TDataItem* ItemNamed(const TScript& script, const std::string& name) {
  for (TDataItem* item : script.DataItems()) {
    if (item->Name == name) return item;
  }
  return nullptr;
}

// Retype(name, value): stores the value in the script's item of that name as a host would, whatever its kind
// was, and gives the value back; the way to change a variable's kind in the middle of an expression.
class TRetypeFunc final : public TFunction {
 public:
  explicit TRetypeFunc(TScript& script) : TFunction("RETYPE", {STRING, ALL}, ALL), script_(script) {}
  void Eval(int, TExprList args, Variant& result) override {
    Variant name, value;
    TDataItem* item = ItemNamed(script_, UpperCase(args[0]->ValueOf(name).AsString()));
    result = args[1]->ValueOf(value);
    if (item) item->SetValue(result);
  }

 private:
  TScript& script_;
};

// Narrow(name): stores the Integer the script's item holds again as a 16-bit integer, as a host may: the
// item keeps its flags, its value another kind.
class TNarrowFunc final : public TFunction {
 public:
  explicit TNarrowFunc(TScript& script) : TFunction("NARROW", {STRING}, VOID), script_(script) {}
  void Eval(int, TExprList args, Variant&) override {
    Variant name;
    TDataItem* item = ItemNamed(script_, UpperCase(args[0]->ValueOf(name).AsString()));
    if (item && item->Value.Kind() == TVarKind::Integer) {
      item->Value = Variant::SmallInt(static_cast<int16_t>(item->Value.AsInteger()));
    }
  }

 private:
  TScript& script_;
};

// Late(): registers EXTRA (returning 7) in the registry while the script runs.
class TLateFunc final : public TFunction {
 public:
  TLateFunc() : TFunction("LATE", {}, VOID) {}
  void Eval(int, TExprList, Variant&) override {
    if (Owner()->Find("EXTRA")) return;
    struct TExtra final : TFunction {
      TExtra() : TFunction("EXTRA", {}, INTEGER) {}
      void Eval(int, TExprList, Variant& result) override { result = Variant(7); }
    };
    Owner()->Add(std::make_unique<TExtra>());
  }
};

struct TOutcome {
  std::string output;
  std::string error;
  int processed = 0;
  int asked = 0;
};

// The hosts a script runs under: the quiet default, and a counting host looked at at every call or at every
// eighth.
constexpr uint32_t kQuietHost = 0, kEveryCall = 1, kEveryEighthCall = 8;

// One script run from a fresh registry and component, with the caches on or off, under one of those hosts.
// `onProcess`, if given, runs at every message pass with the script component.
TOutcome RunOnce(const std::string& text, bool caches, bool blocking = false,
                 const std::function<void(TScript&, int)>& onProcess = {},
                 uint32_t callsPerLook = kEveryCall) {
  SetCallCaches(caches);
  std::optional<FakeScriptHost> host;
  if (callsPerLook != kQuietHost) host.emplace(callsPerLook);
  TFuncs funcs;
  TScript script;
  TOutcome outcome;
  funcs.Add(std::make_unique<TPrintFunc>(outcome.output, AppendExact, " "));
  funcs.Add(std::make_unique<TRetypeFunc>(script));
  funcs.Add(std::make_unique<TNarrowFunc>(script));
  funcs.Add(std::make_unique<TLateFunc>());
  script.SetFunctions(&funcs);
  script.SetBlocking(blocking);
  if (onProcess) host->onProcess = [&] { onProcess(script, host->processed); };
  script.SetText(text);
  try {
    // Twice: the second run starts from the sites the first one left.
    script.Run();
    outcome.output += "--\n";
    script.Run();
  } catch (const std::exception& e) {
    outcome.error = e.what();
  }
  if (host) {
    outcome.processed = host->processed;
    outcome.asked = host->asked;
  }
  SetCallCaches(true);
  return outcome;
}

// The counts of the counting host with the caches on and off. Flat code counts as the calls it stands for,
// so under a host looked at every eighth call, more than any flat code here stands for, the passes and the
// questions come where the calls would make them. Under a host looked at at every call, a run of flat code
// makes one of each for its calls, so the cached paths make no more than the calls.
void ExpectSameCounts(const TOutcome& cached, const TOutcome& general, uint32_t callsPerLook,
                      const std::string& text) {
  if (callsPerLook == kEveryEighthCall) {
    EXPECT_EQ(cached.processed, general.processed) << text;
    EXPECT_EQ(cached.asked, general.asked) << text;
  } else if (general.error.find(SScriptStopped) == std::string::npos) {
    // A stop may land at the call after a flat run rather than inside it, and the passes counted move with
    // it.
    EXPECT_LE(cached.processed, general.processed) << text;
  }
}

// The script's outcome with the caches on and off, under the counting host and (when no message pass is to
// change anything) under the quiet one and one looked at every eighth call.
void ExpectSamePaths(const std::string& text, bool blocking = false,
                     const std::function<void(TScript&, int)>& onProcess = {},
                     uint32_t callsPerLook = kEveryCall) {
  const TOutcome cached = RunOnce(text, true, blocking, onProcess, callsPerLook);
  const TOutcome general = RunOnce(text, false, blocking, onProcess, callsPerLook);
  EXPECT_EQ(cached.output, general.output) << text;
  EXPECT_EQ(cached.error, general.error) << text;
  ExpectSameCounts(cached, general, callsPerLook, text);
  if (onProcess) return;
  const TOutcome quiet = RunOnce(text, true, blocking, {}, kQuietHost);
  EXPECT_EQ(quiet.output, general.output) << "quiet host: " << text;
  EXPECT_EQ(quiet.error, general.error) << "quiet host: " << text;
  if (callsPerLook == kEveryEighthCall) return;
  const TOutcome eighth = RunOnce(text, true, blocking, {}, kEveryEighthCall);
  const TOutcome eighthGeneral = RunOnce(text, false, blocking, {}, kEveryEighthCall);
  EXPECT_EQ(eighth.output, general.output) << "host looked at every eighth call: " << text;
  EXPECT_EQ(eighth.error, general.error) << "host looked at every eighth call: " << text;
  ExpectSameCounts(eighth, eighthGeneral, kEveryEighthCall, text);
}

// Values of every kind, as constants and as what variables and array elements hold.
const char* const kValues[] = {"1",    "0",    "2147483647", "2.5",  "-1e308",      "'ab'",   "'7'",
                               "TRUE", "a[1]", "f[0]",       "b[0]", "IntToStr(i)", "(i * 3)"};
const char* const kBinary[] = {"+", "-",  "*", "/",  "div", "mod", "=",  "<>",
                               "<", "<=", ">", ">=", "and", "or",  "xor"};

// Declares the arrays the values read, then the loop that runs an operator over the operands as variables,
// constants and calls, several times, so that the sites' kept matches are used and their guards tested.
std::string BinaryScript(const char* left, const char* op, const char* right) {
  const std::string l = left, r = right, o = op;
  return "SetArray(a, INTEGER, 3); a[1] := 5; SetArray(f, FLOAT, 2); f[0] := 0.75; SetArray(b, STRING, 1); "
         "b[0] := 'q'; i := 1; x := " +
         l + "; y := " + r +
         "; FOR i := 1 TO 3 DO BEGIN "
         "Print(x " +
         o + " y, x " + o + " " + r + ", " + l + " " + o + " y, (" + l + ") " + o + " (" + r + ")); z := x " +
         o + " y; Print(z) END";
}

}  // namespace

TEST(ScriptCallCacheTest, EveryOperatorOverEveryPairOfKinds) {
  for (const char* op : kBinary) {
    for (const char* left : kValues) {
      for (const char* right : kValues) ExpectSamePaths(BinaryScript(left, op, right));
    }
  }
}

TEST(ScriptCallCacheTest, UnaryOperatorsAndStatements) {
  for (const char* value : kValues) {
    const std::string v = value;
    ExpectSamePaths("SetArray(a, INTEGER, 3); SetArray(f, FLOAT, 2); SetArray(b, STRING, 1); i := 2; x := " +
                    v + "; FOR i := 1 TO 2 DO Print(-x, NOT x, -(" + v + "), NOT (" + v + "))");
    ExpectSamePaths("SetArray(a, INTEGER, 3); SetArray(f, FLOAT, 2); SetArray(b, STRING, 1); i := 0; x := " +
                    v + "; WHILE i < 3 DO BEGIN i := i + 1; IF x = " + v +
                    " THEN Print(i) ELSE Print(x); inc(i, 0); x := " + v + " END");
  }
  ExpectSamePaths("x := 0.0; FOR i := 1 TO 50 DO x := x + i * 0.1; Print(x)");
  ExpectSamePaths("s := 0; FOR i := 2147483640 TO 2147483647 DO s := s + i * i; Print(s)");
  ExpectSamePaths("FOR i := 2147483646 TO 2147483647 DO Print(i); Print(i)");
  ExpectSamePaths("SetArray(a, INTEGER, 10); FOR i := 0 TO 10 DO a[i] := i * i; Print(a)");
  ExpectSamePaths("SetArray(a, FLOAT, 2, 3); a[1, 2] := 1; a[0, 0] := a[1, 2] / 3; Print(a[0, 0], a[1])");
  ExpectSamePaths("x := 1; x := 'a'");
  ExpectSamePaths("FOR i := 1 TO 3 DO BEGIN IF i = 2 THEN continue; Print(i); IF i > 2 THEN break END");
}

TEST(ScriptCallCacheTest, GuardsBrokenInMidRun) {
  const char* const cases[] = {
      // A variable changes its kind between the matches of one site, before and after its read.
      "x := 1; FOR i := 1 TO 4 DO BEGIN IF i = 3 THEN Retype('x', 2.5); Print(x + i, x * 2, x < 2) END",
      "x := 1; FOR i := 1 TO 4 DO BEGIN IF i = 3 THEN Retype('x', 'str'); Print(x + 'a') END",
      "x := 1; FOR i := 1 TO 3 DO Print(x + Retype('x', 'z'))",
      "x := 0; FOR i := 1 TO 3 DO Print(x + Retype('x', i), x * Retype('x', i + 1), x)",
      "x := 0; FOR i := 1 TO 3 DO Print(Retype('x', i) - x, x)",
      "s := 'abcdefghijklmnopqrstuvwxyz'; FOR i := 1 TO 3 DO s := s + Retype('s', 'abcdefghijklmnopqrstu' + "
      "s)",
      "x := 1; FOR i := 1 TO 3 DO Print(Retype('x', 1.5) + x)",
      "x := 1; FOR i := 1 TO 3 DO Print(Retype('x', TRUE) - x)",
      "s := 'abc'; FOR i := 1 TO 3 DO BEGIN s := s + 'd'; IF i = 2 THEN Retype('s', 5); Print(s) END",
      "s := 'abcdefghijklmnopq'; t := 'r'; FOR i := 1 TO 4 DO BEGIN s := s + t; Retype('t', 'uv'); Print(s) "
      "END",
      // A loop's variable changed by its body: stepped, given another kind, or a value at the end of the
      // range.
      "FOR i := 1 TO 9 DO BEGIN Print(i); i := i + 2 END; FOR i := 9 DOWNTO 1 DO BEGIN Print(i); dec(i) END",
      "FOR i := 1 TO 5 DO BEGIN Print(i); IF i = 2 THEN Retype('i', 3.5) END",
      "FOR i := 1 TO 5 DO BEGIN Print(i); IF i = 2 THEN Retype('i', 'x') END",
      "FOR i := 0 TO 2147483647 DO IF i = 3 THEN i := 2147483646",
      "FOR i := 0 DOWNTO -2147483647 - 1 DO IF i = -3 THEN i := -2147483647",
      // A variable defined only after the site was first reached.
      "FOR i := 1 TO 3 DO BEGIN IF i > 1 THEN Print(y + 1); y := i END",
  };
  for (const char* text : cases) ExpectSamePaths(text);
}

// WHILE, REPEAT and BEGIN blocks of several statements run on their own nodes once their sites have
// matched; the loop signals and errors raised at every depth inside them must leave as the general path's.
TEST(ScriptCallCacheTest, LoopsAndBlocksOfSeveralStatementsWithSignalsAndErrors) {
  const char* const cases[] = {
      // break, continue and exit in WHILE and REPEAT bodies, directly and inside nested blocks.
      "i := 0; s := 0; WHILE i < 10 DO BEGIN i := i + 1; IF i mod 3 = 0 THEN continue; s := s + i; "
      "IF s > 20 THEN break; Print(i, s) END; Print(i, s)",
      "i := 0; REPEAT i := i + 1; BEGIN IF i = 2 THEN continue; BEGIN Print(i); IF i = 4 THEN break END END; "
      "Print('x') UNTIL i >= 6; Print(i)",
      "i := 0; WHILE TRUE DO BEGIN i := i + 1; REPEAT i := i + 2; IF i > 7 THEN BEGIN Print('e', i); exit "
      "END UNTIL i mod 2 = 1; Print(i) END; Print('never')",
      "n := 0; FOR i := 1 TO 3 DO BEGIN j := 0; WHILE j < 4 DO BEGIN j := j + 1; IF j = i THEN continue; "
      "IF j + i > 5 THEN break; n := n * 3 + j END; Print(i, j, n) END",
      "BEGIN x := 1; BEGIN x := x + 1; BEGIN Print(x); exit; Print('no') END END END; Print('no')",
      "BEGIN Print(1); BEGIN break; Print(2) END END; Print(3)",
      "BEGIN Print(1); continue END",
      "i := 0; REPEAT BEGIN i := i + 1; IF i < 3 THEN continue END; Print(i) UNTIL TRUE; Print(i)",
      // A condition that is a variable: read once, before the loop.
      "b := TRUE; i := 0; WHILE b DO BEGIN i := i + 1; IF i > 3 THEN break; b := FALSE END; Print(i, b)",
      "b := FALSE; i := 0; REPEAT i := i + 1; b := i > 3; IF i > 5 THEN break UNTIL b; Print(i, b)",
      // Errors raised inside the bodies, after their sites have matched.
      "SetArray(a, INTEGER, 4); i := 0; WHILE i < 9 DO BEGIN a[i] := i; i := i + 1; Print(a[i - 1]) END",
      "z := 3; REPEAT z := z - 1; Print(10 div z); IF z < -5 THEN break UNTIL FALSE",
      "x := 1; i := 0; WHILE i < 4 DO BEGIN i := i + 1; BEGIN x := x * 2; IF i = 3 THEN x := 'a' END; "
      "Print(x) END",
      "x := 2147483647; i := 0; REPEAT i := i + 1; x := x + i; Print(x) UNTIL i = 3",
      "f := 1.0; i := 0; WHILE i < 40 DO BEGIN i := i + 1; f := f / 3; f := f * 3.0000001 END; Print(f)",
      "i := 0; WHILE i < 4 DO BEGIN i := i + 1; IF i = 3 THEN Retype('i', 2.5); Print(i) END",
  };
  for (const char* text : cases) ExpectSamePaths(text);
  // A stop requested from a message pass in the middle of such a loop ends the run at the same call.
  for (uint32_t host : {kEveryCall, kEveryEighthCall}) {
    for (int at : {2, 9, 30}) {
      const auto stopAt = [at](TScript& script, int processed) {
        if (processed == at) script.Functions()->SetStopRequested(true);
      };
      ExpectSamePaths("WHILE TRUE DO BEGIN Print(1); BEGIN Print(2); continue END; Print(3) END", false,
                      stopAt, host);
      ExpectSamePaths("REPEAT BEGIN Print(1); BEGIN Print(2) END END; Print(3) UNTIL FALSE", false, stopAt,
                      host);
    }
  }
}

TEST(ScriptCallCacheTest, StringsGrownInPlaceKeepValueSemantics) {
  const char* const cases[] = {
      "s := ''; FOR i := 1 TO 40 DO s := s + 'xy'; Print(s, length(s))",
      "s := 'abcdefghijklmnopqrstuvwxyz'; t := s; s := s + '!'; Print(s, t)",
      "SetArray(b, STRING, 2); s := 'abcdefghijklmnopqrstuvwxyz'; b[0] := s; s := s + '!'; b[1] := s; "
      "s := s + '?'; Print(b[0], b[1], s)",
      "s := 'abcdefghijklmnopqrstuvwxyz'; t := s; insert('12', s, 3); insert(s, t, 100); Print(s, t)",
      "s := 'abcdefghijklmnopqrstuvwxyz'; insert(s, s, 2); Print(s)",
      "CONST c = 'abcdefghijklmnopqrstuvwxyz'; s := c; s := s + c; t := c + s; Print(s, t, c)",
      "s := 'abcdefghijklmnopqrstuvwxyz'; FOR i := 1 TO 3 DO BEGIN s := s + s; Print(length(s)) END",
      "s := 'x'; WHILE TRUE DO BEGIN t := s; s := s + t END",
      "s := 'x'; FOR i := 1 TO 30 DO insert(s, s, 1)",
      "s := 'x'; t := 1; s := s + t",
      "s := 'abc'; FOR i := 1 TO 30 DO s := s + copy(s, i mod 3 + 1, 2); Print(s)",
      "SetArray(b, STRING, 2); b[1] := 'yz'; s := ''; FOR i := 1 TO 20 DO s := s + b[i mod 2]; Print(s)",
      "s := 'abc'; FOR i := 1 TO 3 DO s := s + (1 + i)",
      "s := 'abcdefghijklmnopqrstuvwxyz'; FOR i := 1 TO 3 DO s := s + Retype('s', "
      "'abcdefghijklmnopqrstuvwxyz0123' + IntToStr(i)); Print(s)",
      // An element grown in place: shared with a copy of the array, two indices, out of bounds, beyond the
      // longest String, and with the tail, the array or its shape changed in mid-loop.
      "SetArray(b, STRING, 3); FOR i := 1 TO 30 DO b[1] := b[1] + 'xy'; Print(b[1], length(b[1]), b[0])",
      "SetArray(b, STRING, 2); b[0] := 'abc'; c := b; FOR i := 1 TO 3 DO BEGIN b[0] := b[0] + '!'; "
      "Print(b[0], c[0]) END",
      "SetArray(b, STRING, 2, 2); j := 1; t := 'q'; FOR i := 1 TO 5 DO b[j, 1] := b[j, 1] + t; "
      "Print(b[1, 1], b[0, 1])",
      "SetArray(b, STRING, 2); FOR i := 0 TO 3 DO BEGIN b[i] := b[i] + 'z'; Print(b[i]) END",
      "s := 'x'; FOR i := 1 TO 20 DO s := s + s; SetArray(b, STRING, 1); FOR i := 1 TO 3 DO BEGIN "
      "b[0] := b[0] + s; Print(length(b[0])) END",
      "SetArray(b, STRING, 2); t := 'a'; FOR i := 1 TO 4 DO BEGIN b[1] := b[1] + t; IF i = 2 THEN "
      "Retype('t', 5); Print(b[1]) END",
      "SetArray(b, STRING, 3); FOR i := 1 TO 4 DO BEGIN b[2] := b[2] + 'k'; IF i = 2 THEN SetArray(b, 2) "
      "END",
      "SetArray(b, STRING, 2); FOR i := 1 TO 3 DO BEGIN b[1] := b[1] + 'k'; IF i = 2 THEN SetArray(b, "
      "INTEGER, 2) END",
      "SetArray(b, STRING, 2); FOR i := 1 TO 3 DO BEGIN b[1] := b[1] + 'k'; IF i = 2 THEN Retype('b', "
      "'str') END",
      "SetArray(b, STRING, 2); FOR i := 1 TO 3 DO b[k] := b[k] + 'k'",
  };
  for (const char* text : cases) {
    ExpectSamePaths(text);
    ExpectSamePaths(text, true);
  }
}

TEST(ScriptCallCacheTest, MessagesThatChangeVariablesOrStopTheScript) {
  const std::string append =
      "s := 'abcdefghijklmnopqrstuvwxyz'; t := '-'; FOR i := 1 TO 30 DO BEGIN s := s + t; s := s + "
      "IntToStr(i); Print(s) END";
  // Message passes that change s or t, as a window message handled between calls could; the appends in
  // place keep a share of s only at the calls whose pass reaches the host.
  const std::pair<std::string, std::function<void(TScript&, int)>> cases[] = {
      {append,
       [](TScript& script, int processed) {
         if (processed % 7 == 0) ItemNamed(script, "S")->SetValue(Variant("reset-to-a-long-string"));
       }},
      {append,
       [](TScript& script, int processed) {
         if (processed % 5 == 0) ItemNamed(script, "S")->SetValue(Variant(1));
       }},
      {append,
       [](TScript& script, int processed) {
         if (processed % 3 == 0) ItemNamed(script, "T")->SetValue(Variant("=+"));
       }},
      // The array of an element grown in place given anew, or a shorter one, by a pass.
      {"SetArray(b, STRING, 3); FOR i := 1 TO 30 DO BEGIN b[2] := b[2] + 'ab'; Print(b[2]) END",
       [](TScript& script, int processed) {
         const int size[] = {3 - processed % 2};
         if (processed % 3 == 0) ItemNamed(script, "B")->SetValue(Variant(TVariantArray(STRING, size)));
       }},
      // Five calls an iteration, so that the passes of a host looked at every eighth call land on each.
      {"s := 'abcdefghijklmnopqrstuvwxyz'; t := '-'; FOR i := 1 TO 30 DO BEGIN s := s + t; Print(s) END",
       [](TScript& script, int processed) {
         ItemNamed(script, "S")->SetValue(Variant("reset" + std::to_string(processed)));
       }},
  };
  for (uint32_t host : {kEveryCall, kEveryEighthCall}) {
    for (const auto& [text, onProcess] : cases) ExpectSamePaths(text, false, onProcess, host);
  }
  // A stop requested from a message pass ends the run at the same call in both paths.
  for (uint32_t host : {kEveryCall, kEveryEighthCall}) {
    for (int at : {3, 10, 41}) {
      const auto stopAt = [at](TScript& script, int processed) {
        if (processed == at) script.Functions()->SetStopRequested(true);
      };
      ExpectSamePaths("x := 0; WHILE TRUE DO x := x + 1 * 2", false, stopAt, host);
      ExpectSamePaths(append, false, stopAt, host);
      ExpectSamePaths("SetArray(b, STRING, 2); WHILE TRUE DO b[1] := b[1] + 'z'", false, stopAt, host);
    }
  }
}

// Kinds of value a variable is given in the middle of a loop, so that what the loop's statements were
// compiled for stops holding.
const char* const kRetyped[] = {"7", "0.25", "TRUE", "'s'"};

// Assignments, conditions and elements over two variables that start as `left` and `right`, looping so that
// the statements run as flat code; on the third round x is given the value `retype`, and the last round
// reads one element past the end of the arrays.
std::string FlatScript(const char* left, const char* op, const char* right, const char* retype) {
  const std::string l = left, o = op, r = right;
  return "SetArray(a, INTEGER, 5); SetArray(f, FLOAT, 5); SetArray(b, BOOLEAN, 5); x := " + l +
         "; y := " + r + "; i := 0; WHILE i < 6 DO BEGIN z := x " + o + " y; w := (x " + o + " y) = (y " + o +
         " x); IF (x " + o +
         " y) = z THEN Print(z, w) ELSE Print(w); a[i] := i * 3 - a[i]; f[i] := f[i] + "
         "i * 0.1; b[i] := NOT b[i] xor (i mod 2 = 0); Print(a[i], f[i], b[i], -a[i], a[i] div (i + 1), "
         "a[i] mod (i - 9)); IF i = 2 THEN Retype('x', " +
         retype + "); i := i + 1 END";
}

TEST(ScriptCallCacheTest, FlatCodeOverEveryPairOfKindsWithKindsChangedMidRun) {
  const char* const values[] = {"3",    "0",       "2147483647", "-2147483648", "2.5",
                                "-0.0", "(0 / 0)", "TRUE",       "'ab'"};
  const char* const ops[] = {"+", "-", "*", "/", "div", "mod", "<", ">=", "=", "<>", "and", "xor"};
  for (const char* op : ops) {
    for (const char* left : values) {
      for (const char* right : values) {
        for (const char* retype : kRetyped) {
          const std::string text = FlatScript(left, op, right, retype);
          const TOutcome general = RunOnce(text, false, false, {}, kQuietHost);
          for (uint32_t host : {kQuietHost, kEveryCall, kEveryEighthCall}) {
            const TOutcome flat = RunOnce(text, true, false, {}, host);
            ASSERT_EQ(flat.output, general.output) << host << text;
            ASSERT_EQ(flat.error, general.error) << host << text;
          }
        }
      }
    }
  }
}

TEST(ScriptCallCacheTest, FlatCodeHandsBackWhereTheCallsDiffer) {
  const char* const cases[] = {
      // Wrap-around, the extended-precision intermediate, NaN and the Integer-Float mixes.
      "s := 2147483600; FOR i := 1 TO 100 DO s := s + i; Print(s); s := s * 65536; Print(s, -s, s - 1)",
      "x := 0.0; FOR i := 1 TO 100 DO x := x + i * 0.1; Print(x); y := 1e308; y := y * 10 / 10; Print(y)",
      "x := 1 / 3; y := 0.0; FOR i := 1 TO 30 DO y := y + x * i - i / 7; Print(y, x * 3 = 1, x < 0.3333)",
      "n := 0 / 0; FOR i := 1 TO 2 DO Print(n = n, n <> n, n < 1, n >= n, -n)",
      "m := -2147483647 - 1; FOR i := 1 TO 3 DO Print(m div (i - 2), m mod (i - 2), -m)",
      // A variable whose value changes its kind while its flags stay, between two statements or inside a
      // loop.
      "x := 5; FOR i := 1 TO 4 DO BEGIN IF i = 3 THEN Narrow('x'); y := x + i; Print(y, x * 2, x < 7) END",
      "SetArray(a, INTEGER, 3); i := 1; a[i] := 4; Narrow('i'); a[i] := a[i] + 1; Print(a[i], i)",
      // Arrays: another shape or kind given in mid-loop, shared with a copy, indices out of bounds.
      "SetArray(a, INTEGER, 4); FOR i := 0 TO 3 DO BEGIN a[i] := i * i; IF i = 1 THEN SetArray(a, FLOAT, 4) "
      "END; "
      "Print(a[0], a[3])",
      "SetArray(a, INTEGER, 4); FOR i := 0 TO 5 DO BEGIN a[i] := i; IF i = 1 THEN SetArray(a, 2) END",
      "SetArray(a, INTEGER, 4); b := a; FOR i := 0 TO 3 DO a[i] := i + 1; Print(a[2], b[2]); b := a; a[0] := "
      "9; "
      "Print(a[0], b[0])",
      "SetArray(a, INTEGER, 2, 2); FOR i := 0 TO 1 DO a[i, 1] := i; s := 0; FOR i := 0 TO 1 DO s := s + a[i, "
      "1]; "
      "Print(s)",
      "SetArray(a, FLOAT, 3); FOR i := 0 TO 2 DO a[i] := i; Print(a[1])",
      "SetArray(a, INTEGER, 3); FOR i := 0 TO 3 DO a[-i] := i",
      "SetArray(a, BOOLEAN, 3); FOR i := 0 TO 2 DO a[i] := i > 0; s := 0; FOR i := 0 TO 2 DO IF a[i] THEN s "
      ":= s "
      "+ 1; Print(s, a[0] or a[1], a[0] and a[1])",
      // Assignments that the calls refuse, and one that changes the target's kind.
      "x := 0.5; FOR i := 1 TO 3 DO x := x + i; Print(x); x := 1; Print(x)",
      "i := 0; WHILE i < 5 DO BEGIN i := i + 1; IF i = 3 THEN i := 3.5 END",
      "b := TRUE; FOR i := 1 TO 4 DO b := b xor (i > 2); Print(b); b := 1",
      "c := 0; REPEAT c := c + 1; d := c * 2 UNTIL d > 10; Print(c, d)",
      // Constants and host functions in the subtree, and a function registered while the script runs.
      "CONST k = 3; s := 0; FOR i := 1 TO 5 DO s := s + i * k - Retype('t', i); Print(s, t)",
      "Late; s := 0; FOR i := 1 TO 3 DO s := s + i; Print(s)",
  };
  for (const char* text : cases) ExpectSamePaths(text);
}

TEST(ScriptCallCacheTest, FlatCodeUnderAHostThatRunsCodeBetweenCalls) {
  // A loop whose statements run as flat code, with variables a message pass changes: at the pass after the
  // script sets req, x becomes a Float, then a String, then an Integer again, and the flat code's guards
  // must hand back to the calls and take over again.
  const std::string text =
      "x := 1; r := 0; req := 0; FOR i := 1 TO 12 DO BEGIN y := x * 2 + i; r := r + i * 3 - 1; "
      "IF i mod 4 = 0 THEN req := i; Print(x, y, r, i < 7 and r > 20) END";
  const auto poke = [](TScript& script, int) {
    TDataItem* request = ItemNamed(script, "REQ");
    if (!request || request->Value.Kind() != TVarKind::Integer || request->Value.AsInteger() == 0) return;
    const int32_t at = request->Value.AsInteger();
    const Variant next = at == 4 ? Variant(0.5) : at == 8 ? Variant("s") : Variant(3);
    ItemNamed(script, "X")->SetValue(next);
    request->SetValue(Variant(0));
  };
  ExpectSamePaths(text, false, poke);
  // A pass that registers a function while the flat code runs, growing the registry's list under it.
  ExpectSamePaths("s := 0; FOR i := 1 TO 40 DO s := s + i * i mod 7; Print(s)", false,
                  [](TScript& script, int processed) {
                    if (processed % 10 != 0) return;
                    struct TNamed final : TFunction {
                      explicit TNamed(int n) : TFunction("F" + IntToStr(n), {}, VOID) {}
                      void Eval(int, TExprList, Variant&) override {}
                    };
                    script.Functions()->Add(std::make_unique<TNamed>(processed));
                  });
}

// The message passes of the second run of a loop whose body is one flat statement of three calls, and the
// value of X after it.
struct TPassCount {
  int processed = 0;
  int32_t x = 0;
};

TPassCount SecondRunPasses(bool caches, bool blocking) {
  SetCallCaches(caches);
  FakeScriptHost host;
  TFuncs funcs;
  TScript script;
  script.SetFunctions(&funcs);
  script.SetBlocking(blocking);
  script.SetText("x := 0; FOR i := 1 TO 100 DO x := x + i * 2");
  script.Run();
  host.processed = 0;
  script.Run();
  SetCallCaches(true);
  return {host.processed, ItemNamed(script, "X")->Value.AsInteger()};
}

TEST(ScriptCallCacheTest, AFlatRunMakesOneMessagePassForItsCalls) {
  const TPassCount flat = SecondRunPasses(true, false);
  const TPassCount calls = SecondRunPasses(false, false);
  EXPECT_EQ(flat.x, calls.x);
  // Each iteration's three calls (*, + and :=) make one pass as flat code.
  EXPECT_EQ(calls.processed - flat.processed, 2 * 100);
  EXPECT_EQ(SecondRunPasses(true, true).processed, 0);  // a blocking registry makes none
}

TEST(ScriptCallCacheTest, AHostTerminatingDuringFlatCodeStopsTheLoop) {
  for (int passes : {1, 2, 3, 50, 51, 52, 1000}) {  // each of an iteration's passes
    int32_t reached[2] = {0, 0};
    for (bool caches : {true, false}) {
      SetCallCaches(caches);
      TFuncs funcs;
      TScript script;
      script.SetFunctions(&funcs);
      script.SetText("x := 0; y := 0; WHILE true DO BEGIN x := x + 1; y := y + 2 END");
      FakeScriptHost host;
      Variant seen[2];  // x and y at the pass that terminated
      host.onProcess = [&] {
        if (host.processed != passes) return;
        host.terminated = true;
        seen[0] = ItemNamed(script, "X")->Value;
        seen[1] = ItemNamed(script, "Y")->Value;
      };
      std::string error;
      try {
        script.Run();
      } catch (const std::exception& e) {
        error = e.what();
      }
      SetCallCaches(true);
      EXPECT_NE(error.find(SScriptStopped), std::string::npos) << error << passes << caches;
      // The calls already running end with their passes (the assignment's, the loop's) before the next stop
      // test raises.
      EXPECT_LE(host.processed - passes, 2) << passes << caches;
      reached[caches] = ItemNamed(script, "X")->Value.AsInteger();
      // Once the loop runs as flat code, no statement runs after that pass: the next one hands back to its
      // calls, whose stop test raises.
      if (caches && passes >= 50) {
        EXPECT_EQ(ItemNamed(script, "X")->Value, seen[0]) << passes;
        EXPECT_EQ(ItemNamed(script, "Y")->Value, seen[1]) << passes;
      }
    }
    // The flat loop makes fewer passes an iteration, so it gets further before the same pass stops it.
    if (passes >= 50) {
      EXPECT_GT(reached[true], reached[false]) << passes;
    }
  }
}

TEST(ScriptCallCacheTest, FunctionsRegisteredLaterTakeEffectAtTheNextCompile) {
  for (bool caches : {true, false}) {
    SetCallCaches(caches);
    FakeScriptHost host;
    TFuncs funcs;
    std::string output;
    funcs.Add(std::make_unique<TPrintFunc>(output, AppendExact, " "));
    TScript script;
    script.SetFunctions(&funcs);
    script.SetText("x := 2; FOR i := 1 TO 2 DO Print(x + i)");
    script.Run();
    // The built-in + taken out of the registry (and kept alive for nothing else), a host's in its place.
    std::unique_ptr<TFunction> builtin = funcs.Remove(funcs.Find("+"));
    funcs.Add(std::make_unique<TLateFunc>());
    struct THostPlus final : TFunction {
      THostPlus() : TFunction("+", {ALL, ALL}, STRING) {}
      void Eval(int, TExprList, Variant& result) override { result = Variant("host"); }
    };
    funcs.Add(std::make_unique<THostPlus>());
    script.SetText("x := 2; FOR i := 1 TO 2 DO Print(x + i)");
    script.Run();
    // A host command that registers a function while the script runs: a script compiled after it calls it.
    script.SetText("Late; Print(1)");
    script.Run();
    script.SetText("FOR i := 1 TO 2 DO Print(EXTRA + i)");
    script.Run();
    EXPECT_EQ(output, "i3 \ni4 \ns'host' \ns'host' \ni1 \ns'host' \ns'host' \n") << caches;
    SetCallCaches(true);
  }
}

TEST(ScriptCallCacheTest, EveryUseOfALongConstantSharesItsString) {
  FakeScriptHost host;
  TFuncs funcs;
  TScript script;
  script.SetFunctions(&funcs);
  script.SetText("CONST c = 'abcdefghijklmnopqrstuvwxyz'; x := c; y := c; z := c + ''");
  ASSERT_TRUE(script.Run());
  const Variant& constant = ItemNamed(script, "C")->Value;
  EXPECT_TRUE(ItemNamed(script, "X")->Value.SharesString(constant));
  EXPECT_TRUE(ItemNamed(script, "Y")->Value.SharesString(constant));
  EXPECT_FALSE(ItemNamed(script, "Z")->Value.SharesString(constant));
  EXPECT_EQ(ItemNamed(script, "Z")->Value, constant);
}

// Blocks and loops that run again and again inside an outer loop run as flat blocks over the blocks, loops,
// signals and statements they hold; every way out of them, and every way back to the calls, must be the
// general path's.
TEST(ScriptCallCacheTest, BlocksAndLoopsRunAgainAndAgainInsideALoop) {
  std::string deep = "n := 0; FOR r := 1 TO 4 DO ";
  for (int level = 0; level < 20; ++level) deep += level % 2 ? "BEGIN " : "IF r > 0 THEN ";
  deep += "BEGIN n := n + r; IF r = 3 THEN continue; Print(r, n) END";
  for (int level = 0; level < 10; ++level) deep += " END";
  // A body longer than one compiled block holds.
  std::string longBody = "x := 0; FOR r := 1 TO 3 DO BEGIN ";
  for (int k = 0; k < 5000; ++k) longBody += "x := x + 1; ";
  longBody += "IF r = 2 THEN continue; Print(r, x) END";
  const std::string cases[] = {
      // IF/ELSE chains with break and continue in a WHILE that runs anew for each outer round.
      "n := 0; FOR r := 1 TO 4 DO BEGIN i := 0; WHILE i < 8 DO BEGIN i := i + 1; IF i mod 4 = 0 THEN "
      "continue "
      "ELSE IF i > 6 THEN break ELSE IF r = 3 THEN n := n - i ELSE n := n + i * r END; Print(r, i, n) END",
      // exit and break from loops nested in REPEAT and WHILE, at every depth.
      "FOR r := 1 TO 5 DO REPEAT IF r = 4 THEN BEGIN WHILE TRUE DO BEGIN Print('e'); exit END END ELSE "
      "BEGIN Print(r); break END UNTIL FALSE; Print('never')",
      "s := 0; FOR r := 1 TO 3 DO BEGIN j := 0; REPEAT j := j + 1; IF j = 2 THEN continue; s := s * 2 + j "
      "UNTIL j >= r + 2; Print(r, j, s) END",
      "FOR r := 1 TO 4 DO BEGIN BEGIN IF r = 2 THEN continue; BEGIN Print(r); IF r = 3 THEN break END END; "
      "Print('x') END; Print('end')",
      // FOR loops run anew for each outer round: signals, a body that changes the variable, the last
      // Integers, bounds of another kind.
      "n := 0; FOR r := 1 TO 4 DO FOR j := r TO 6 DO BEGIN IF j = 5 THEN break; IF (j + r) mod 3 = 0 THEN "
      "continue; n := n * 2 + j END; Print(n)",
      "FOR r := 1 TO 3 DO FOR j := 10 DOWNTO r DO BEGIN j := j - 2; Print(r, j) END",
      "FOR r := 1 TO 3 DO FOR j := 2147483645 TO 2147483647 DO Print(r, j)",
      "FOR r := 1 TO 4 DO BEGIN e := r; IF r = 3 THEN Retype('e', 2.5); FOR j := 1 TO e DO Print(r, j) END",
      "FOR r := 1 TO 4 DO WHILE TRUE DO BEGIN FOR j := 1 TO 3 DO IF r * j = 6 THEN exit ELSE IF j = 3 THEN "
      "break ELSE Print(r, j); break END",
      // Nested deeper, and longer, than one flat block holds.
      deep,
      longBody,
      // Conditions and targets that are variables, or change their kind, between rounds.
      "b := FALSE; FOR r := 1 TO 5 DO BEGIN IF b THEN Print('b', r) ELSE Print('n', r); b := NOT b END",
      "x := 0; FOR r := 1 TO 6 DO BEGIN IF r = 4 THEN Retype('x', 0.5); i := 0; WHILE x < 3 DO BEGIN "
      "x := x + 1; i := i + 1 END; Print(r, i, x); IF r = 4 THEN Retype('x', 0) ELSE x := 0 END",
      "FOR r := 1 TO 5 DO BEGIN k := r; IF r = 3 THEN Retype('k', 'a'); IF k = 2 THEN Print('two') ELSE "
      "Print(k) END",
      // Errors raised inside a flat block, after it has run a few rounds.
      "SetArray(a, INTEGER, 6); FOR r := 1 TO 5 DO BEGIN i := 0; WHILE i < 3 DO BEGIN IF a[r + i] = 0 THEN "
      "a[r + i] := r ELSE a[r] := a[r] + 1; i := i + 1 END; Print(r) END",
      "z := 3; FOR r := 1 TO 5 DO BEGIN z := z - 1; IF 12 div z > 4 THEN Print('big') ELSE Print(z) END",
      // Indices that are a variable plus or minus a constant: wrapping around, and of another kind.
      "SetArray(a, INTEGER, 3); k := -1; FOR r := 1 TO 4 DO BEGIN a[k + 1] := a[1 + k] + r; Print(a[k + 1], "
      "a[k - -1]); IF r = 2 THEN k := 2147483647 END",
      "SetArray(a, INTEGER, 3); k := 1; FOR r := 1 TO 4 DO BEGIN a[k - 1] := r; Print(a[k - 1]); IF r = 2 "
      "THEN Retype('k', 1.5) END",
      "x := 2147483640; FOR r := 1 TO 4 DO BEGIN i := 0; REPEAT x := x + 1; i := i + 1 UNTIL i = 3; "
      "Print(x) END",
      "FOR r := 1 TO 4 DO BEGIN f := 1.0; i := 0; WHILE i < 20 DO BEGIN i := i + 1; IF f > 0.5 THEN "
      "f := f / 3 ELSE f := f * 2.0000001 END; Print(f) END",
  };
  for (const std::string& text : cases) ExpectSamePaths(text);
  // Under hosts looked at every so many calls, more than any statement here stands for, the looks come due
  // at every place inside the blocks, and the passes and questions are those of the calls.
  for (uint32_t host : {4u, 5u, 7u, 13u}) {
    for (const std::string& text : cases) {
      const TOutcome cached = RunOnce(text, true, false, {}, host);
      const TOutcome general = RunOnce(text, false, false, {}, host);
      EXPECT_EQ(cached.output, general.output) << host << ": " << text;
      EXPECT_EQ(cached.error, general.error) << host << ": " << text;
      EXPECT_EQ(cached.processed, general.processed) << host << ": " << text;
      EXPECT_EQ(cached.asked, general.asked) << host << ": " << text;
    }
  }
  // A stop requested in the middle of such loops ends the run at the same call. Their conditions are
  // constants and their statements hold no operators, whose flat code would make fewer passes than their
  // calls.
  for (uint32_t host : {kEveryCall, kEveryEighthCall}) {
    for (int at : {3, 17, 40}) {
      const auto stopAt = [at](TScript& script, int processed) {
        if (processed == at) script.Functions()->SetStopRequested(true);
      };
      ExpectSamePaths(
          "FOR r := 1 TO 30 DO BEGIN WHILE TRUE DO BEGIN Print(1); IF TRUE THEN break END; "
          "REPEAT Print(2); IF FALSE THEN Print(3) ELSE continue UNTIL TRUE END",
          false, stopAt, host);
    }
  }
}

}  // namespace halvane::test
