// What a script that prints in a loop costs: 40,000 lines written to the
// console as the About command writes them (four Write calls of the banner's
// head), against the same texts read into a plain string list, side by side in
// each iteration. The ratio stays flat as the console grows when Write costs
// only what it appends.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "render/OffscreenGL.h"
#include "ui/GLConsole.h"

namespace halvane {
namespace {

// A 32-bit TGA of 256 x 256 opaque grey pixels: the font's picture.
std::string WriteFontTGA() {
  std::vector<uint8_t> bytes(18 + 256 * 256 * 4, 160);
  std::fill(bytes.begin(), bytes.begin() + 18, 0);
  bytes[2] = 2;
  bytes[13] = 1;  // width 256
  bytes[15] = 1;  // height 256
  bytes[16] = 32;
  const std::string path = (std::filesystem::temp_directory_path() / "halvane-bench-write-font.tga").string();
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  return path;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_ConsoleWriteAgainstStringList(benchmark::State& state) {
  std::string error;
  const auto context = TOffscreenGL::Create(64, 64, &error);
  if (!context) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  ScreenWidth = 640;
  ScreenHeight = 480;
  TGLFont font(WriteFontTGA());
  const int calls = static_cast<int>(state.range(0)) / 4;
  double consoleSeconds = 0, listSeconds = 0;
  for (auto _ : state) {
    TConsole console(font);
    console.AddPrompt();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
      for (const std::string& line : TConsole::BannerHead()) console.Write(line);
    consoleSeconds += Seconds(start);

    TStringList list;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
      for (const std::string& line : TConsole::BannerHead()) list.AddText(line);
    listSeconds += Seconds(start);
    benchmark::DoNotOptimize(console.Lines.Count() + list.Count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["console_ms"] = consoleSeconds / n * 1000;
  state.counters["list_ms"] = listSeconds / n * 1000;
  state.counters["ratio"] = listSeconds > 0 ? consoleSeconds / listSeconds : 0;
}

BENCHMARK(BM_ConsoleWriteAgainstStringList)
    ->ArgName("lines")
    ->Arg(10000)
    ->Arg(40000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halvane

BENCHMARK_MAIN();
