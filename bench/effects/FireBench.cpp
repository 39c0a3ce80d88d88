// Cost of the fire in a frame: a 640 x 480 offscreen frame with the main
// window's fire of 30 particles (BeginDraw, Update, Draw, EndDraw) in front
// of the camera, against the same frame without it, in the same run; and the
// particle update alone. Counts the heap allocations per frame, which must
// stay at zero. Uses Data/Textures/particle.JPG from the working folder when
// it exists, else a generated soft round particle.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "effects/FireSettings.h"
#include "effects/GLParticleSystem.h"
#include "render/HeapSettings.h"
#include "render/OffscreenGL.h"
#include "scene/Camera.h"

namespace halvane {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A 64 x 64 32-bit TGA: a soft white disc on black.
std::string WriteParticle() {
  constexpr int size = 64;
  std::vector<uint8_t> bytes(18, 0);
  bytes[2] = 2;
  bytes[12] = size;
  bytes[14] = size;
  bytes[16] = 32;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double r = std::hypot(x - 31.5, y - 31.5) / 32.0;
      const auto level = static_cast<uint8_t>(255 * std::max(0.0, 1.0 - r));
      bytes.insert(bytes.end(), {level, level, level, 255});
    }
  }
  const std::string path = (std::filesystem::temp_directory_path() / "halvane-bench-particle.tga").string();
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  return path;
}

struct TScene {
  std::unique_ptr<TOffscreenGL> context;
  std::unique_ptr<TFirstPersonCamera> camera;
  std::unique_ptr<TFire> fire;
};

// The main window's GL state, camera and fire, with the viewer stepped back
// by distance units so that the fire stands in the middle of the view; the
// nearer the viewer, the more pixels the particles cover.
bool MakeScene(TScene& scene, benchmark::State& state, float distance) {
  std::string error;
  UseFrameFriendlyHeap();
  scene.context = TOffscreenGL::Create(kWidth, kHeight, &error);
  if (!scene.context) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return false;
  }
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 1);

  scene.camera = std::make_unique<TFirstPersonCamera>();
  scene.camera->Position = MakeVector(0, 2, distance);
  scene.camera->ViewVolume.ViewportWidth = kWidth;
  scene.camera->ViewVolume.ViewportHeight = kHeight;
  scene.camera->ViewVolume.FarClip = 50.0;

  scene.fire = std::make_unique<TFire>();
  std::error_code ec;
  const char* asset = "Data/Textures/particle.JPG";
  if (!SetUpFire(*scene.fire, std::filesystem::exists(asset, ec) ? asset : WriteParticle())) {
    state.SkipWithError("the particle texture did not load");
    return false;
  }
  return true;
}

void Frame(TScene& scene, bool withFire, uint32_t time) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  scene.camera->Apply();
  scene.camera->UpdateFrustum();
  if (withFire) {
    scene.fire->BeginDraw();
    scene.fire->Update(time);
    scene.fire->Draw(*scene.camera);
    scene.fire->EndDraw();
  }
  glFinish();
}

void RunFrames(benchmark::State& state, bool withFire) {
  TScene scene;
  if (!MakeScene(scene, state, static_cast<float>(state.range(0)))) return;
  // Warm-up: the driver builds its pipeline variants (its own allocations)
  // and the particles' ages spread out as in a steady fire.
  uint32_t time = 0;
  for (int i = 0; i < 100; ++i) Frame(scene, withFire, ++time);
  const uint64_t before = halvane::bench::AllocationCount();
  for (auto _ : state) Frame(scene, withFire, ++time);
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(halvane::bench::AllocationCount() - before) /
                         static_cast<double>(state.iterations()));
}

void BM_FrameWithoutFire(benchmark::State& state) {
  RunFrames(state, false);
}
void BM_FrameWithFire(benchmark::State& state) {
  RunFrames(state, true);
}

// The CPU side alone: 30 particles decayed, moved and re-emitted.
void BM_FireUpdate(benchmark::State& state) {
  TFire fire;
  ApplyFireSettings(fire);
  fire.Init(kFireParticles);
  uint32_t time = 0;
  const uint64_t before = halvane::bench::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(fire.Update(++time));
  state.counters["allocs_per_update"] =
      benchmark::Counter(static_cast<double>(halvane::bench::AllocationCount() - before) /
                         static_cast<double>(state.iterations()));
}

// The argument is the viewer's distance from the fire.
BENCHMARK(BM_FrameWithoutFire)->Arg(6)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithFire)->Arg(6)->Arg(12)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FireUpdate)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace halvane

BENCHMARK_MAIN();
