// Six loops run by the script engine and by Lua 5.4 in the same process, the time ratios printed for each
// against Lua's global and local variables: counting with WHILE, summing i mod 7 with FOR, float arithmetic,
// filling and summing an array, building a string of 10^6 characters, and cutting and joining a string with
// copy, pos and +. The script side runs under the quiet default host and under a host like the program's and
// halvane-script's, each also with Blocking, to show what processing messages between calls costs over the
// host's own work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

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

// Keeps each benchmark's CPU time per iteration so the ratios can be printed after the table: the fastest of
// its repetitions when there are several (run them interleaved on a loaded machine, whose other work only
// ever adds time), else the one run.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      std::string name = run.run_name.function_name;
      name = name.substr(0, name.find("/min_time"));
      const double ms = run.GetAdjustedCPUTime() / 1e3;  // reported in ms
      const auto [at, first] = seconds.try_emplace(name, ms);
      if (!first) at->second = std::min(at->second, ms);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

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
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-8s %-6s %12s %14s %14s\n", "loop", "host", "script/Lua", "script/Lua", "messages over");
  std::printf("%-8s %-6s %12s %14s %14s\n", "", "", "(globals)", "(locals)", "Blocking");
  for (const TLoop& loop : kLoops) {
    for (const char* host : hosts) {
      const std::string name = loop.name, script = "Script/" + name + host;
      auto& s = reporter.seconds;
      if (!s.count(script) || !s.count(script + "/Blocking") || !s.count("Lua/" + name + "/Globals") ||
          !s.count("Lua/" + name + "/Locals")) {
        continue;
      }
      std::printf("%-8s %-6s %12.2f %14.2f %13.1f%%\n", loop.name, *host ? "real" : "quiet",
                  s[script] / s["Lua/" + name + "/Globals"], s[script] / s["Lua/" + name + "/Locals"],
                  100.0 * (s[script] / s[script + "/Blocking"] - 1));
    }
  }
  benchmark::Shutdown();
  return 0;
}
