// Six loops run by the script engine and by Lua 5.4 in the same process, the time ratios printed for each
// against Lua's global and local variables: counting with WHILE, summing i mod 7 with FOR, float arithmetic,
// filling and summing an array, building a string of 10^6 characters, and cutting and joining a string with
// copy, pos and +. The script side runs under the quiet default host and under a host like the program's and
// halvane-script's, each also with Blocking, to show what processing messages between calls costs over the
// host's own work.
// Then small programs of the kinds scripts are (loops left early, nested loops of several statements,
// IF/ELSE chains, arrays of strings grown in place, REPEAT), each with a Lua twin of local variables that
// must compute the same number, and their ratios with the geometric mean.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/FastestRunReporter.h"
#include "script/Script.h"
#include "script/ScriptHost.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace halvane {
namespace {

struct TLoop {
  const char* name;
  const char* script;
  const char* luaGlobals;  // the same loop with global variables, as script variables are
  const char* luaLocals;   // and with locals, Lua's fastest form
};

// Lua's strings cannot grow, so its way of building one is a table joined at the end.
const TLoop kLoops[] = {
    {"While", "i := 0; WHILE i < 10000000 DO i := i + 1", "i = 0; while i < 10000000 do i = i + 1 end",
     "local i = 0; while i < 10000000 do i = i + 1 end"},
    {"ForMod", "s := 0; FOR i := 1 TO 10000000 DO s := s + i mod 7",
     "s = 0; for i = 1, 10000000 do s = s + i % 7 end",
     "local s = 0; for i = 1, 10000000 do s = s + i % 7 end"},
    {"Float", "x := 0.0; FOR i := 1 TO 5000000 DO x := x + i * 0.5",
     "x = 0.0; for i = 1, 5000000 do x = x + i * 0.5 end",
     "local x = 0.0; for i = 1, 5000000 do x = x + i * 0.5 end"},
    {"Array",
     "SetArray(a, INTEGER, 1000000); FOR i := 0 TO 999999 DO a[i] := i; s := 0; "
     "FOR i := 0 TO 999999 DO s := s + a[i]",
     "a = {}; for i = 0, 999999 do a[i] = i end; s = 0; for i = 0, 999999 do s = s + a[i] end",
     "local a = {}; for i = 0, 999999 do a[i] = i end; local s = 0; for i = 0, 999999 do s = s + a[i] end"},
    {"Build", "s := ''; FOR i := 1 TO 1000000 DO s := s + 'x'",
     "t = {}; for i = 1, 1000000 do t[#t + 1] = 'x' end; s = table.concat(t)",
     "local t = {}; for i = 1, 1000000 do t[#t + 1] = 'x' end; local s = table.concat(t)"},
    {"String",
     "s := ''; n := 0; FOR i := 1 TO 1000000 DO BEGIN s := s + copy('abcdefghij', i mod 10 + 1, 2); "
     "IF length(s) > 30 THEN s := copy(s, pos('j', s) + 1, 30); n := n + length(s) END",
     "s = ''; n = 0; for i = 1, 1000000 do local k = i % 10 + 1; s = s .. string.sub('abcdefghij', k, k + "
     "1); "
     "if #s > 30 then local p = (string.find(s, 'j', 1, true) or 0) + 1; s = string.sub(s, p, p + 29) end; "
     "n = n + #s end",
     "local s = ''; local n = 0; for i = 1, 1000000 do local k = i % 10 + 1; "
     "s = s .. string.sub('abcdefghij', k, k + 1); "
     "if #s > 30 then local p = (string.find(s, 'j', 1, true) or 0) + 1; s = string.sub(s, p, p + 29) end; "
     "n = n + #s end"},
};

// A whole program whose last statement leaves its figure in `result`, and its Lua twin, which returns it.
struct TProgram {
  const char* name;
  const char* script;
  const char* lua;
};

const TProgram kPrograms[] = {
    {"EarlyExit",
     "count := 0; FOR n := 2 TO 60000 DO BEGIN d := 2; prime := TRUE; WHILE d * d <= n DO BEGIN "
     "IF n mod d = 0 THEN BEGIN prime := FALSE; break END; d := d + 1 END; IF prime THEN count := count + 1 "
     "END; result := count",
     "local count = 0; for n = 2, 60000 do local d = 2; local prime = true; while d * d <= n do "
     "if n % d == 0 then prime = false; break end; d = d + 1 end; if prime then count = count + 1 end "
     "end; return count"},
    {"Nested",
     "s := 0; t := 1; FOR i := 1 TO 600 DO FOR j := 1 TO 600 DO BEGIN u := (i * j) mod 97; "
     "s := (s + u * 3) mod 1000003; t := (t + s + j) mod 65521 END; result := s + t",
     "local s = 0; local t = 1; for i = 1, 600 do for j = 1, 600 do local u = (i * j) % 97; "
     "s = (s + u * 3) % 1000003; t = (t + s + j) % 65521 end end; return s + t"},
    {"IfElse",
     "a := 0; b := 0; c := 0; d := 0; FOR i := 1 TO 1000000 DO BEGIN r := i mod 10; IF r < 3 THEN a := a + 1 "
     "ELSE IF r < 5 THEN b := b + r ELSE IF r = 7 THEN c := c + 2 ELSE d := d + 1 END; "
     "result := a + b * 3 + c * 5 + d * 7",
     "local a, b, c, d = 0, 0, 0, 0; for i = 1, 1000000 do local r = i % 10; if r < 3 then a = a + 1 "
     "elseif r < 5 then b = b + r elseif r == 7 then c = c + 2 else d = d + 1 end end; "
     "return a + b * 3 + c * 5 + d * 7"},
    {"StringArray",
     "SetArray(w, STRING, 100); FOR i := 0 TO 99 DO w[i] := IntToStr(i * 7); total := 0; "
     "FOR r := 1 TO 300 DO FOR i := 0 TO 99 DO BEGIN IF (i + r) mod 5 = 0 THEN continue; w[i] := w[i] + 'x'; "
     "total := (total + length(w[i])) mod 1000007 END; result := total",
     "local w = {}; for i = 0, 99 do w[i] = tostring(i * 7) end; local total = 0; "
     "for r = 1, 300 do for i = 0, 99 do if (i + r) % 5 ~= 0 then w[i] = w[i] .. 'x'; "
     "total = (total + #w[i]) % 1000007 end end end; return total"},
    {"Repeat",
     "s := 0; FOR i := 1 TO 300000 DO BEGIN a := i * 7 + 3; b := i mod 1000 + 17; "
     "REPEAT t := a mod b; a := b; b := t UNTIL b = 0; s := s + a END; result := s",
     "local s = 0; for i = 1, 300000 do local a = i * 7 + 3; local b = i % 1000 + 17; "
     "repeat local t = a % b; a = b; b = t until b == 0; s = s + a end; return s"},
};

// A host like the program's: Terminated reads a flag, and the engine makes a message pass as seldom as the
// program's, which reads the clock, where the program would then look at its window queue once a millisecond.
class TProgramLikeHost final : public IScriptHost {
 public:
  bool Terminated() override { return terminated_; }
  void ProcessMessages() override {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    if (now != lastLook_) lastLook_ = now;
  }
  void ShowMessage(const std::string&) override {}
  uint32_t CallsPerLook() const override { return kCallsPerLookOfAPassiveHost; }

 private:
  volatile bool terminated_ = false;  // set from elsewhere in the program, so read every time
  int64_t lastLook_ = 0;
};

void BM_Script(benchmark::State& state, const TLoop& loop, bool blocking, bool programHost) {
  TProgramLikeHost host;
  if (programHost) SetScriptHost(&host);
  TFuncs funcs;
  TScript script;
  script.SetFunctions(&funcs);
  script.SetBlocking(blocking);
  script.SetText(loop.script);
  script.Compile();
  for (auto _ : state) script.Run();
  SetScriptHost(nullptr);
}

// The figure a program leaves in `result`, or -1 when it leaves none.
int64_t ScriptResult(const TScript& script) {
  for (TDataItem* item : script.DataItems()) {
    if (item->Name == "RESULT" && item->Value.Kind() == TVarKind::Integer) return item->Value.AsInteger();
  }
  return -1;
}

int64_t LuaResult(const char* chunk) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  int64_t result = -1;
  if (luaL_loadstring(lua, chunk) == LUA_OK && lua_pcall(lua, 0, 1, 0) == LUA_OK)
    result = lua_tointeger(lua, -1);
  lua_close(lua);
  return result;
}

void BM_Program(benchmark::State& state, const TProgram& program) {
  TFuncs funcs;
  TScript script;
  script.SetFunctions(&funcs);
  script.SetText(program.script);
  script.Compile();
  script.Run();
  if (ScriptResult(script) != LuaResult(program.lua)) {
    state.SkipWithError("the script and its Lua twin disagree");
    return;
  }
  for (auto _ : state) script.Run();
}

void BM_Lua(benchmark::State& state, const char* chunk) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  if (luaL_loadstring(lua, chunk) != LUA_OK) {
    state.SkipWithError(lua_tostring(lua, -1));
    lua_close(lua);
    return;
  }
  for (auto _ : state) {
    lua_pushvalue(lua, -1);
    if (lua_pcall(lua, 0, 0, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(lua, -1));
      break;
    }
  }
  lua_close(lua);
}

}  // namespace
}  // namespace halvane

int main(int argc, char** argv) {
  using namespace halvane;
  const char* const hosts[] = {"", "/Host"};  // the quiet default host, and one like the program's
  for (const TLoop& loop : kLoops) {
    const std::string name = loop.name;
    for (const char* host : hosts) {
      for (const char* blocking : {"", "/Blocking"}) {
        const bool programHost = *host, blocks = *blocking;
        benchmark::RegisterBenchmark(
            ("Script/" + name + host + blocking).c_str(),
            [&loop, blocks, programHost](benchmark::State& s) { BM_Script(s, loop, blocks, programHost); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
      }
    }
    benchmark::RegisterBenchmark(("Lua/" + name + "/Globals").c_str(),
                                 [&loop](benchmark::State& s) { BM_Lua(s, loop.luaGlobals); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark(("Lua/" + name + "/Locals").c_str(),
                                 [&loop](benchmark::State& s) { BM_Lua(s, loop.luaLocals); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  }
  for (const TProgram& program : kPrograms) {
    const std::string name = program.name;
    benchmark::RegisterBenchmark(("Program/" + name).c_str(),
                                 [&program](benchmark::State& s) { BM_Program(s, program); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark(("Lua/" + name + "/Program").c_str(),
                                 [&program](benchmark::State& s) { BM_Lua(s, program.lua); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  }
  benchmark::Initialize(&argc, argv);
  TFastestRunReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-8s %-6s %12s %14s %14s\n", "loop", "host", "script/Lua", "script/Lua", "messages over");
  std::printf("%-8s %-6s %12s %14s %14s\n", "", "", "(globals)", "(locals)", "Blocking");
  for (const TLoop& loop : kLoops) {
    for (const char* host : hosts) {
      const std::string name = loop.name, script = "Script/" + name + host;
      auto& s = reporter.times;
      if (!s.count(script) || !s.count(script + "/Blocking") || !s.count("Lua/" + name + "/Globals") ||
          !s.count("Lua/" + name + "/Locals")) {
        continue;
      }
      std::printf("%-8s %-6s %12.2f %14.2f %13.1f%%\n", loop.name, *host ? "real" : "quiet",
                  s[script] / s["Lua/" + name + "/Globals"], s[script] / s["Lua/" + name + "/Locals"],
                  100.0 * (s[script] / s[script + "/Blocking"] - 1));
    }
  }
  std::printf("\n%-12s %12s\n", "program", "script/Lua");
  double logSum = 0;
  int programs = 0;
  for (const TProgram& program : kPrograms) {
    const std::string name = program.name;
    auto& s = reporter.times;
    if (!s.count("Program/" + name) || !s.count("Lua/" + name + "/Program")) continue;
    const double ratio = s["Program/" + name] / s["Lua/" + name + "/Program"];
    std::printf("%-12s %12.2f\n", program.name, ratio);
    logSum += std::log(ratio);
    ++programs;
  }
  if (programs > 0) std::printf("%-12s %12.2f\n", "geo. mean", std::exp(logSum / programs));
  benchmark::Shutdown();
  return 0;
}
