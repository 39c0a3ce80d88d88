// Loading a long text: many simple statements compiled and run once by the script engine and, side by side
// in the same process, the same statements loaded and run by Lua 5.4 (global variables, as script variables
// are), each from a fresh engine that is freed again. Prints the time ratio for each text, and the memory
// each engine takes for it at its peak, in bytes a statement.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "bench/support/FastestRunReporter.h"
#include "script/Script.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace halvane {
namespace {

// A piece of text repeated to make the whole, and the same piece for Lua.
struct TText {
  const char* name;
  const char* piece;
  const char* luaPiece;
  int statements;  // in one piece
};

constexpr int kStatements = 80000;

const TText kTexts[] = {
    {"Increment", "x := x + 1;\n", "x = x + 1\n", 1},
    {"Constant", "x := 1;\n", "x = 1\n", 1},
    // Assignments over a few operators, a condition with both branches and a built-in call.
    {"Mix", "a := 7; b := a * 3 + 1; IF b > a THEN c := b - a ELSE c := a; s := copy('abcdef', 2, 3);\n",
     "a = 7; b = a * 3 + 1; if b > a then c = b - a else c = a end; s = string.sub('abcdef', 2, 4)\n", 4},
};

std::string Repeated(const char* start, const char* piece, int times) {
  std::string text = start;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::string ScriptText(const TText& text) {
  return Repeated("x := 0;\n", text.piece, kStatements / text.statements);
}

std::string LuaText(const TText& text) {
  return Repeated("x = 0\n", text.luaPiece, kStatements / text.statements);
}

// Compiles and runs the text once in a fresh component and registry, freed at the end.
void LoadScript(const std::string& text) {
  TFuncs funcs;
  TScript script;
  script.SetFunctions(&funcs);
  script.SetText(text);
  script.Run();
}

// Lua's allocator, keeping the bytes in use and their peak for the memory figure.
struct TLuaHeap {
  size_t inUse = 0;
  size_t peak = 0;
};

void* LuaAlloc(void* ud, void* block, size_t oldSize, size_t newSize) {
  TLuaHeap& heap = *static_cast<TLuaHeap*>(ud);
  if (block) heap.inUse -= oldSize;
  if (newSize == 0) {
    std::free(block);
    return nullptr;
  }
  void* grown = std::realloc(block, newSize);
  if (!grown) {
    if (block) heap.inUse += oldSize;
    return nullptr;
  }
  heap.inUse += newSize;
  heap.peak = std::max(heap.peak, heap.inUse);
  return grown;
}

// Loads and runs the chunk once in a fresh state, closed at the end; false with the message on failure.
bool LoadLua(const std::string& chunk, TLuaHeap& heap, std::string& error) {
  lua_State* lua = lua_newstate(&LuaAlloc, &heap);
  luaL_openlibs(lua);
  const bool ran =
      luaL_loadbuffer(lua, chunk.data(), chunk.size(), "text") == LUA_OK && lua_pcall(lua, 0, 0, 0) == LUA_OK;
  if (!ran) error = lua_tostring(lua, -1);
  lua_close(lua);
  return ran;
}

void BM_Script(benchmark::State& state, const TText& text) {
  const std::string source = ScriptText(text);
  for (auto _ : state) LoadScript(source);
}

void BM_Lua(benchmark::State& state, const TText& text) {
  const std::string chunk = LuaText(text);
  for (auto _ : state) {
    TLuaHeap heap;
    std::string error;
    if (!LoadLua(chunk, heap, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
}

// The peak bytes a statement: the engine's through operator new, Lua's through its allocator.
double ScriptBytesAStatement(const TText& text) {
  const std::string source = ScriptText(text);
  bench::CountHeapBytes(true);
  LoadScript(source);
  const int64_t peak = bench::HeapPeak();
  bench::CountHeapBytes(false);
  return static_cast<double>(peak) / kStatements;
}

double LuaBytesAStatement(const TText& text) {
  TLuaHeap heap;
  std::string error;
  LoadLua(LuaText(text), heap, error);
  return static_cast<double>(heap.peak) / kStatements;
}

}  // namespace
}  // namespace halvane

int main(int argc, char** argv) {
  using namespace halvane;
  for (const TText& text : kTexts) {
    const std::string name = text.name;
    benchmark::RegisterBenchmark(("Script/" + name).c_str(),
                                 [&text](benchmark::State& s) { BM_Script(s, text); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark(("Lua/" + name).c_str(), [&text](benchmark::State& s) { BM_Lua(s, text); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
  }
  benchmark::Initialize(&argc, argv);
  TFastestRunReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%d statements loaded and run once\n", kStatements);
  std::printf("%-10s %12s %16s %16s\n", "text", "script/Lua", "script B/stmt", "Lua B/stmt");
  for (const TText& text : kTexts) {
    const std::string name = text.name;
    auto& t = reporter.times;
    if (!t.count("Script/" + name) || !t.count("Lua/" + name)) continue;
    std::printf("%-10s %12.2f %16.0f %16.0f\n", text.name, t["Script/" + name] / t["Lua/" + name],
                ScriptBytesAStatement(text), LuaBytesAStatement(text));
  }
  benchmark::Shutdown();
  return 0;
}
