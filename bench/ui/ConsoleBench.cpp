// Cost of the console in a frame: a 640 x 480 offscreen frame with the
// console shown (banner and prompt: 10 lines, cursor on) over the additive
// background, against the same frame without it, in the same run. Counts the
// heap allocations of each drawn frame, which must stay at zero. Uses
// Data/UI/font.TGA and Data/UI/conback.JPG from the working folder when they
// exist, else generated pictures of the same sizes.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "render/HeapSettings.h"
#include "render/OffscreenGL.h"
#include "ui/GLConsole.h"

namespace halvane {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A 32-bit TGA of width x height opaque grey pixels.
std::string WriteTGA(const std::string& name, int width, int height) {
  std::vector<uint8_t> bytes(18 + static_cast<size_t>(width) * height * 4, 160);
  std::fill(bytes.begin(), bytes.begin() + 18, 0);
  bytes[2] = 2;
  bytes[12] = static_cast<uint8_t>(width), bytes[13] = static_cast<uint8_t>(width >> 8);
  bytes[14] = static_cast<uint8_t>(height), bytes[15] = static_cast<uint8_t>(height >> 8);
  bytes[16] = 32;
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

std::string Asset(const char* path, const char* fallbackName, int width, int height) {
  std::error_code ec;
  return std::filesystem::exists(path, ec) ? path : WriteTGA(fallbackName, width, height);
}

struct TScene {
  std::unique_ptr<TOffscreenGL> context;
  std::unique_ptr<TGLFont> font;
  std::unique_ptr<TConsole> console;
};

bool MakeScene(TScene& scene, benchmark::State& state) {
  std::string error;
  UseFrameFriendlyHeap();
  scene.context = TOffscreenGL::Create(kWidth, kHeight, &error);
  if (!scene.context) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return false;
  }
  ScreenWidth = kWidth;
  ScreenHeight = kHeight;
  scene.font = std::make_unique<TGLFont>(Asset("Data/UI/font.TGA", "halvane-bench-font.tga", 256, 256));
  scene.font->GridMode = true;
  scene.console = std::make_unique<TConsole>(*scene.font);
  scene.console->Background.LoadFromFile(Asset("Data/UI/conback.JPG", "halvane-bench-conback.tga", 256, 256));
  scene.console->AddPrompt();
  scene.console->SetVisible(1);
  scene.console->CursorOn = true;
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glClearColor(0.1f, 0.1f, 0.2f, 1);
  return true;
}

void Frame(TScene& scene, bool withConsole) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (withConsole) {
    SetOrtho2D(kWidth, kHeight);
    scene.console->Draw();
  }
  glFinish();
}

void RunFrames(benchmark::State& state, bool withConsole) {
  TScene scene;
  if (!MakeScene(scene, state)) return;
  // Warm-up: the console's buffers reach their size and the GL driver
  // compiles its pipeline variants (its own allocations) before measuring.
  for (int i = 0; i < 100; ++i) Frame(scene, withConsole);
  const uint64_t before = halvane::bench::AllocationCount();
  for (auto _ : state) Frame(scene, withConsole);
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(halvane::bench::AllocationCount() - before) /
                         static_cast<double>(state.iterations()));
  state.counters["lines"] = scene.console->Lines.Count();
}

void BM_FrameWithoutConsole(benchmark::State& state) {
  RunFrames(state, false);
}
void BM_FrameWithConsole(benchmark::State& state) {
  RunFrames(state, true);
}

BENCHMARK(BM_FrameWithoutConsole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithConsole)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halvane

BENCHMARK_MAIN();
