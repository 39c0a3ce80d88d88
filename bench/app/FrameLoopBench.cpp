// The frame loop's own cost: HalvaneTest's frames per second in a 640 x 480
// window against a plain clear-and-swap loop of the same size, in the same
// run. Needs a display (run it under xvfb-run); HALVANE_BIN names the program
// and the working folder must hold Data/.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>

#include "render/Application.h"
#include "render/GLClass.h"
#include "render/Timer.h"
#include "render/Window.h"

namespace halvane {
namespace {

constexpr int kFrames = 2000;

double ProgramFramesPerSecond(const std::string& extraFlags) {
  const char* bin = std::getenv("HALVANE_BIN");
  const std::string command = std::string(bin ? bin : "HalvaneTest") + " --bench --frames " +
                              std::to_string(kFrames) + " --windowed --mode 640x480 " + extraFlags;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return 0;
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
  std::smatch match;
  if (!std::regex_search(out, match, std::regex(R"(fps ([\d.]+))"))) return 0;
  return std::stod(match[1]);
}

void BM_FrameLoopAgainstClearAndSwap(benchmark::State& state) {
  std::string error;
  if (!Application().Initialize(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double plainFps = 0, programFps = 0;
  for (auto _ : state) {
    {
      TWindow window(nullptr);
      window.SetClientSize(640, 480);
      TOpenGL gl(&window);
      gl.CreateContext();
      if (gl.RC == nullptr) {
        state.SkipWithError("no GL context");
        return;
      }
      window.Show();
      const uint64_t start = GetTickCount();
      for (int i = 0; i < kFrames; ++i) {
        Application().ProcessMessages();
        gl.Clear();
        gl.Swap();
      }
      const uint64_t ms = GetTickCount() - start;
      plainFps = ms > 0 ? kFrames * 1000.0 / static_cast<double>(ms) : 0;
    }
    programFps = ProgramFramesPerSecond("--empty-frame");
  }
  if (plainFps <= 0 || programFps <= 0) {
    state.SkipWithError("HalvaneTest gave no --bench line (set HALVANE_BIN, run under xvfb-run)");
    return;
  }
  const double plainMs = 1000.0 / plainFps, programMs = 1000.0 / programFps;
  state.counters["plain_fps"] = plainFps;
  state.counters["program_fps"] = programFps;
  state.counters["loop_cost_pct"] = 100.0 * (programMs - plainMs) / programMs;
}
BENCHMARK(BM_FrameLoopAgainstClearAndSwap)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halvane

BENCHMARK_MAIN();
