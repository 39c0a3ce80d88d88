// What the console and the fire add to the program's frame: the hall at
// 640 x 480 on an offscreen llvmpipe context, drawn alone and then with the
// fire of 30 particles and a shown console of 10 lines, in the same run
// (bench_frame_references sets each against its own reference). The
// argument is how far the viewer has stepped back from the start position
// (0, 2, 0): the fire burns
// at the start position itself, nearer than the near plane from there, and
// four steps back its additive quads cover the view several times over.
// Counters give each part's fragments in screens, which is what a software
// renderer pays for. HALVANE_SOURCE names the folder that holds Data/ (the
// source tree by default).
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ase/ASEMesh.h"
#include "effects/FireSettings.h"
#include "effects/GLParticleSystem.h"
#include "render/HeapSettings.h"
#include "render/OffscreenGL.h"
#include "render/Timer.h"
#include "scene/Camera.h"
#include "ui/GLConsole.h"
#include "ui/GLText.h"

namespace halvane {
namespace {

struct TScene {
  std::unique_ptr<TOffscreenGL> gl;
  TFirstPersonCamera camera;
  std::unique_ptr<TMeshASE> mesh;
  std::unique_ptr<TGLFont> font;
  std::unique_ptr<TConsole> console;
  std::unique_ptr<TFire> fire;
};

TScene* scene = nullptr;
GLuint hallFragments = 0, fireFragments = 0, consoleFragments = 0;

bool MakeScene(std::string* error) {
  const char* source = std::getenv("HALVANE_SOURCE");
  std::filesystem::current_path(source ? source : HALVANE_SOURCE_DIR);
  static TScene made;
  UseFrameFriendlyHeap();
  made.gl = TOffscreenGL::Create(640, 480, error);
  if (!made.gl) return false;
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  made.camera.Position = MakeVector(0, 2, 0);
  made.camera.ViewVolume.ViewportWidth = 640;
  made.camera.ViewVolume.ViewportHeight = 480;
  made.camera.ViewVolume.FarClip = 50.0;
  made.font = std::make_unique<TGLFont>("Data\\UI\\font.TGA");
  made.font->GridMode = true;
  made.console = std::make_unique<TConsole>(*made.font);
  made.console->Background.LoadFromFile("Data\\UI\\conback.JPG");
  made.console->AddPrompt();
  made.console->SetVisible(1);
  made.mesh = std::make_unique<TMeshASE>();
  made.mesh->TexturePath = "Data\\Textures\\";
  made.mesh->Load("Data\\Models\\pillars2.ASE");
  made.mesh->UseVertexNormals = true;
  made.mesh->BuildBoundingVolumes();
  made.fire = std::make_unique<TFire>();
  SetUpFire(*made.fire);
  scene = &made;
  return true;
}

// The frame in its three parts; each returns what it adds to the samples
// that passed the depth test while query is running (0: not counted).
void Frame(bool overlays, GLuint query = 0) {
  TScene& s = *scene;
  auto part = [&](auto draw) -> GLuint {
    if (query == 0) {
      draw();
      return 0;
    }
    glBeginQuery(GL_SAMPLES_PASSED, query);
    draw();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    return samples;
  };
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  s.camera.Apply();
  s.camera.UpdateFrustum();
  hallFragments = part([&] { s.mesh->Draw(s.camera); });
  if (overlays) {
    fireFragments = part([&] {
      s.fire->BeginDraw();
      s.fire->Update(GetTickCount());
      s.fire->Draw(s.camera);
      s.fire->EndDraw();
    });
  }
  SetOrtho2D(640, 480);
  if (overlays) consoleFragments = part([&] { s.console->Draw(); });
  s.gl->Swap();
  // The offscreen swap shows nothing, and a frame nobody waits for may be
  // dropped before the GL driver draws it: wait, as a window's swap would.
  glFinish();
}

void Run(benchmark::State& state, bool overlays) {
  std::string error;
  if (!scene && !MakeScene(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  scene->camera.Position = MakeVector(0, 2, static_cast<float>(state.range(0)));
  for (auto _ : state) Frame(overlays);
  // Fill explains the cost on a software renderer: each part's fragments in
  // screens of 640 x 480, counted in one more frame.
  GLuint query = 0;
  glGenQueries(1, &query);
  Frame(overlays, query);
  glDeleteQueries(1, &query);
  constexpr double screen = 640.0 * 480.0;
  state.counters["hall_screens"] = hallFragments / screen;
  if (overlays) {
    state.counters["fire_screens"] = fireFragments / screen;
    state.counters["console_screens"] = consoleFragments / screen;
  }
}

void BM_HallFrame(benchmark::State& state) {
  Run(state, false);
}

void BM_HallFrameWithFireAndConsole(benchmark::State& state) {
  Run(state, true);
}

BENCHMARK(BM_HallFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_HallFrameWithFireAndConsole)
    ->Arg(0)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
}  // namespace halvane

BENCHMARK_MAIN();
