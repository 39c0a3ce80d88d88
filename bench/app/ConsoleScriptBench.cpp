// A loop typed on the console: the script component with the application's
// own host lets the window system process messages between calls; this
// measures that against the same loop with Blocking on (no message
// processing). Runs on SDL's offscreen driver unless a display is chosen.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/ApplicationScriptHost.h"
#include "render/Application.h"
#include "script/Script.h"
#include "script/ScriptRegistry.h"

namespace halvane {
namespace {

void RunLoop(benchmark::State& state, bool blocking) {
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string error;
  if (!Application().Initialize(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  TApplicationScriptHost host;
  SetScriptHost(&host);
  TFuncs funcs;
  TScript script;
  script.SetFunctions(&funcs);
  script.SetBlocking(blocking);
  script.SetText("i := 0; WHILE i < 1000000 DO i := i + 1");
  for (auto _ : state) script.Run();
  SetScriptHost(nullptr);
}

void BM_ConsoleLoopProcessingMessages(benchmark::State& state) {
  RunLoop(state, false);
}
void BM_ConsoleLoopBlocking(benchmark::State& state) {
  RunLoop(state, true);
}
BENCHMARK(BM_ConsoleLoopBlocking)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConsoleLoopProcessingMessages)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halvane

BENCHMARK_MAIN();
