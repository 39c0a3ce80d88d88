// The program's frame against the fastest plausible drawing of the same
// picture on the same driver, in the same run, from three views: the start
// view, four units back with the fire in view, and looking up at the beams.
// Both draw in one 640 x 480 window with the main window's context
// attributes and GL state, the program's textures and camera.
//
// The hall's reference holds the hall's triangles in one vertex buffer per
// texture and draws them in one call per texture and culling choice, back
// faces culled for every closed mesh. The fire's draws the same 30 blended
// quads where the particles are, from one array in one call; the console's
// the same background and glyph quads, captured once through GL feedback, in
// one call per texture. Whole frames are timed as --bench times them, from
// the end of one frame to the end of the next; the fire and the console are
// timed within a frame between two glFinish calls. Each iteration draws a
// block of frames of one kind, then of the other; figures are medians. The
// heap allocations of the program's frames are counted: there must be none.
// frame_ms is the program's frame end to end in every measurement.
// Needs a display (run it under xvfb-run); HALVANE_SOURCE names the folder
// that holds Data/ (the source tree by default).
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ase/ASEMesh.h"
#include "ase/ConvexSolids.h"
#include "bench/support/AllocationCounter.h"
#include "effects/FireSettings.h"
#include "effects/GLParticleSystem.h"
#include "render/Application.h"
#include "render/GLClass.h"
#include "render/HeapSettings.h"
#include "render/MessageBox.h"
#include "render/Timer.h"
#include "render/Window.h"
#include "scene/Camera.h"
#include "ui/GLConsole.h"
#include "ui/GLText.h"

namespace halvane {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kBlock = 8;  // frames of one kind in a row

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// ---------------------------------------------------------------------------
// The references

// One vertex buffer per texture: its closed meshes' corners first, drawn
// with back faces culled, then its open ones.
struct THallReference {
  struct TBatch {
    GLuint texture = 0;
    GLuint buffer = 0;
    GLsizei closed = 0;
    GLsizei open = 0;
  };
  std::vector<TBatch> batches;

  void Build(const TMeshASE& mesh) {
    struct TCorners {
      std::vector<float> closed, open;  // u, v, nx, ny, nz, x, y, z (GL_T2F_N3F_V3F)
    };
    std::vector<TCorners> byMaterial(mesh.Textures.size());
    ForEachObject(*mesh.ASEFile, [&](const TASEGeomObject& object) {
      const TASEMesh& m = *object.Mesh;
      const auto& faces = m.FaceList->Faces;
      const bool closed = FacesFormConvexSolids(m.VertexList->Vertices, faces);
      TCorners& to = byMaterial[static_cast<size_t>(faces[0].MaterialID)];
      std::vector<float>& corners = closed ? to.closed : to.open;
      for (size_t i = 0; i < faces.size(); ++i) {
        const TASETriple& t = m.TFaceList->TFaces[i];
        const int32_t at[3][2] = {{faces[i].A, t.A}, {faces[i].B, t.B}, {faces[i].C, t.C}};
        for (const auto& [vertex, tvertex] : at) {
          const TVector3& uv = m.TVertexList->TVertices[static_cast<size_t>(tvertex)];
          const TVector3& n = m.Normals->VertexNormals[static_cast<size_t>(vertex)];
          const TVector3& v = m.VertexList->Vertices[static_cast<size_t>(vertex)];
          corners.insert(corners.end(), {uv.x, uv.y, n.x, n.y, n.z, v.x, v.y, v.z});
        }
      }
    });
    for (size_t material = 0; material < byMaterial.size(); ++material) {
      TCorners& c = byMaterial[material];
      if (c.closed.empty() && c.open.empty()) continue;
      TBatch batch{mesh.Textures[material]->GetID(), 0, static_cast<GLsizei>(c.closed.size() / 8),
                   static_cast<GLsizei>(c.open.size() / 8)};
      c.closed.insert(c.closed.end(), c.open.begin(), c.open.end());
      glGenBuffers(1, &batch.buffer);
      glBindBuffer(GL_ARRAY_BUFFER, batch.buffer);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(c.closed.size() * sizeof(float)), c.closed.data(),
                   GL_STATIC_DRAW);
      batches.push_back(batch);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }

  void Draw() const {
    glPushMatrix();
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glDisable(GL_BLEND);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    for (const TBatch& b : batches) {
      glBindTexture(GL_TEXTURE_2D, b.texture);
      glBindBuffer(GL_ARRAY_BUFFER, b.buffer);
      glInterleavedArrays(GL_T2F_N3F_V3F, 0, nullptr);
      glEnable(GL_CULL_FACE);
      glDrawArrays(GL_TRIANGLES, 0, b.closed);
      glDisable(GL_CULL_FACE);
      if (b.open > 0) glDrawArrays(GL_TRIANGLES, b.closed, b.open);
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopMatrix();
  }

  void Release() {
    for (const TBatch& b : batches) glDeleteBuffers(1, &b.buffer);
    batches.clear();
  }
};

// The fire's particles as one array of quads in world space: each corner
// is the fire's origin plus the camera's billboard rotation of the
// particle's position and corner, as the billboards place them.
struct TFireReference {
  static constexpr size_t kMost = 64;
  std::array<float, kMost * 4 * 3> positions{};
  std::array<float, kMost * 4 * 2> texCoords{};
  std::array<float, kMost * 4 * 4> colours{};

  void Draw(TFire& fire, TCamera& camera) {
    TMatrix r;
    camera.GetRotationMatrix(r);
    const size_t count = std::min(fire.Particles.size(), kMost);
    static constexpr float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (size_t p = 0; p < count; ++p) {
      const TBillboard& b = fire.Particles[p]->Billboard;
      for (size_t k = 0; k < 4; ++k) {
        const float x = b.Position.x + corners[k][0] * b.Size, y = b.Position.y + corners[k][1] * b.Size;
        const float z = b.Position.z;
        const size_t i = p * 4 + k;
        positions[i * 3 + 0] = fire.Origin.x + r[0] * x + r[4] * y + r[8] * z + r[12];
        positions[i * 3 + 1] = fire.Origin.y + r[1] * x + r[5] * y + r[9] * z + r[13];
        positions[i * 3 + 2] = fire.Origin.z + r[2] * x + r[6] * y + r[10] * z + r[14];
        texCoords[i * 2 + 0] = (corners[k][0] + 1) / 2;
        texCoords[i * 2 + 1] = (corners[k][1] + 1) / 2;
        colours[i * 4 + 0] = b.Color.r;
        colours[i * 4 + 1] = b.Color.g;
        colours[i * 4 + 2] = b.Color.b;
        colours[i * 4 + 3] = fire.Particles[p]->Life;
      }
    }
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    fire.Texture.Bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    glColorPointer(4, GL_FLOAT, 0, colours.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(count * 4));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDepthMask(GL_TRUE);
    glColor4f(1, 1, 1, 1);
  }
};

// The console's quads in window coordinates, as GL feedback gives them: the
// first polygon is the background, the others are glyphs.
struct TConsoleReference {
  struct TCorners {
    std::vector<float> positions, texCoords, colours;
    GLsizei count = 0;
  };
  TCorners background, glyphs;
  GLuint backgroundTexture = 0, fontTexture = 0;

  bool Capture(TConsole& console) {
    std::vector<GLfloat> feedback(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D_COLOR_TEXTURE, feedback.data());
    glRenderMode(GL_FEEDBACK);
    SetOrtho2D(kWidth, kHeight);
    console.Draw();
    const GLint used = glRenderMode(GL_RENDER);
    if (used <= 0) return false;
    constexpr int kValues = 3 + 4 + 4;  // x, y, z; r, g, b, a; s, t, r, q
    bool first = true;
    for (GLint i = 0; i < used;) {
      const auto token = static_cast<GLenum>(feedback[static_cast<size_t>(i++)]);
      if (token != GL_POLYGON_TOKEN) return false;  // the console draws nothing else
      const int n = static_cast<int>(feedback[static_cast<size_t>(i++)]);
      TCorners& to = first ? background : glyphs;
      first = false;
      // A fan of n corners as n - 2 triangles.
      for (int k = 1; k + 1 < n; ++k) {
        for (const int corner : {0, k, k + 1}) {
          const GLfloat* v = &feedback[static_cast<size_t>(i) + static_cast<size_t>(corner * kValues)];
          to.positions.insert(to.positions.end(), {v[0], v[1], v[2]});
          to.colours.insert(to.colours.end(), {v[3], v[4], v[5], v[6]});
          to.texCoords.insert(to.texCoords.end(), {v[7], v[8]});
          ++to.count;
        }
      }
      i += n * kValues;
    }
    backgroundTexture = console.Background.GetID();
    fontTexture = console.Font->Texture.GetID();
    return glyphs.count > 0;
  }

  static void DrawCorners(const TCorners& c) {
    glVertexPointer(3, GL_FLOAT, 0, c.positions.data());
    glTexCoordPointer(2, GL_FLOAT, 0, c.texCoords.data());
    glColorPointer(4, GL_FLOAT, 0, c.colours.data());
    glDrawArrays(GL_TRIANGLES, 0, c.count);
  }

  // Window coordinates, depth as the feedback gave it.
  void Draw() const {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, 0, -1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, backgroundTexture);
    DrawCorners(background);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    DrawCorners(glyphs);
    glEnable(GL_DEPTH_TEST);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(1, 1, 1, 1);
  }
};

// ---------------------------------------------------------------------------
// The scene: the main window's objects as FormCreate makes them, in a window
// with the program's context.

struct TScene {
  std::unique_ptr<TWindow> window;
  std::unique_ptr<TOpenGL> gl;
  TFirstPersonCamera camera;
  std::unique_ptr<TMeshASE> mesh;
  std::unique_ptr<TFire> fire;
  std::unique_ptr<TGLFont> font;
  std::unique_ptr<TConsole> console;
  THallReference hall;
  TFireReference fireReference;
  TConsoleReference consoleReference;
};

TScene* scene = nullptr;

bool MakeScene(std::string* error) {
  static TScene s;
  const char* source = std::getenv("HALVANE_SOURCE");
  std::filesystem::current_path(source ? source : HALVANE_SOURCE_DIR);
  SetBatchMode(true);
  UseFrameFriendlyHeap();
  if (!Application().Initialize(error)) return false;
  s.window = std::make_unique<TWindow>(nullptr);
  s.window->SetClientSize(kWidth, kHeight);
  s.gl = std::make_unique<TOpenGL>(s.window.get());
  ColorBits = 24;  // what the start-up dialog takes from a 24-bit screen
  s.gl->CreateContext();
  if (s.gl->RC == nullptr) {
    *error = "no GL context";
    return false;
  }
  s.window->Show();
  // The main window's fixed GL state (TMainForm::SetupGLState).
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  s.camera.ViewVolume.ViewportWidth = kWidth;
  s.camera.ViewVolume.ViewportHeight = kHeight;
  s.camera.ViewVolume.FarClip = 50.0;
  s.font = std::make_unique<TGLFont>("Data\\UI\\font.TGA");
  s.font->GridMode = true;
  s.font->SetFade(1);
  s.console = std::make_unique<TConsole>(*s.font);
  s.console->Background.LoadFromFile("Data\\UI\\conback.JPG");
  for (int i = 0; i < 9; ++i) s.console->AddLine("A line of console text, as a script's output gives it");
  s.console->AddPrompt();
  s.console->SetVisible(1);
  s.console->CursorOn = true;
  s.mesh = std::make_unique<TMeshASE>();
  s.mesh->TexturePath = "Data\\Textures\\";
  if (!s.mesh->Load("Data\\Models\\pillars2.ASE")) {
    *error = "cannot load Data/Models/pillars2.ASE";
    return false;
  }
  s.mesh->UseVertexNormals = true;
  s.mesh->BuildBoundingVolumes();
  s.fire = std::make_unique<TFire>();
  SetUpFire(*s.fire);
  s.hall.Build(*s.mesh);
  // The font fades in over its first prints; capture it faded in.
  for (int i = 0; i < 200; ++i) {
    SetOrtho2D(kWidth, kHeight);
    s.console->Draw();
  }
  if (!s.consoleReference.Capture(*s.console)) {
    *error = "GL feedback gave no console quads";
    return false;
  }
  scene = &s;
  return true;
}

// ---------------------------------------------------------------------------
// Frames

enum class TWho { Program, Reference };

void BeginFrame() {
  scene->gl->Clear();
  scene->camera.Apply();
  scene->camera.UpdateFrustum();
}

void EndFrame() {
  scene->gl->Swap();
  glFinish();
}

void DrawHall(TWho who) {
  who == TWho::Program ? scene->mesh->Draw(scene->camera) : scene->hall.Draw();
}

void DrawFire(TWho who) {
  TFire& fire = *scene->fire;
  if (who == TWho::Program) {
    fire.BeginDraw();
    fire.Update(GetTickCount());
    fire.Draw(scene->camera);
    fire.EndDraw();
  } else {
    fire.Update(GetTickCount());
    scene->fireReference.Draw(fire, scene->camera);
  }
}

void DrawConsole(TWho who) {
  if (who == TWho::Program) {
    SetOrtho2D(kWidth, kHeight);
    scene->console->Draw();
  } else {
    scene->consoleReference.Draw();
  }
}

// What one measurement draws: the hall alone, the program's whole frame as
// it starts (hall, fire, hidden console), or the fire or the shown console
// timed alone over the reference hall.
enum class TPart { Hall, Frame, Fire, Console };

// One frame; returns the part's own milliseconds for Fire and Console.
double DrawFrame(TPart part, TWho who) {
  BeginFrame();
  double ms = 0;
  if (part == TPart::Hall) {
    DrawHall(who);
  } else if (part == TPart::Frame) {
    // The console is hidden, as the program starts: its draw returns at once.
    DrawHall(who);
    DrawFire(who);
    SetOrtho2D(kWidth, kHeight);
  } else {
    DrawHall(TWho::Reference);
    glFinish();
    const double start = NowMs();
    part == TPart::Fire ? DrawFire(who) : DrawConsole(who);
    glFinish();
    ms = NowMs() - start;
  }
  EndFrame();
  return ms;
}

struct TView {
  const char* name;
  TVector position;
  float yaw, pitch;
};
const TView kViews[] = {
    {"start view", MakeVector(0, 2, 0), 0, 0},
    {"four units back", MakeVector(0, 2, 4), 0, 0},
    {"looking up at the beams", MakeVector(0, 2, -8), 0, 50},
};
const char* const kPartNames[] = {"hall", "whole frame", "fire", "console"};

struct TResult {
  double program = 0, reference = 0;
};
TResult results[std::size(kViews)][4];

void BM_AgainstReference(benchmark::State& state) {
  std::string error;
  if (scene == nullptr && !MakeScene(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const TView& view = kViews[state.range(0)];
  const auto part = static_cast<TPart>(state.range(1));
  scene->camera.Position = view.position;
  scene->camera.Yaw = view.yaw;
  scene->camera.Pitch = view.pitch;
  std::vector<double> program, reference, whole;
  whole.reserve(1 << 20);
  program.reserve(1 << 20);  // room made here, so that recording a frame allocates nothing
  reference.reserve(1 << 20);
  // The driver compiles its code for each new combination of state on first
  // use, and LLVM allocates while it does; none of that is the frame's.
  for (const TWho who : {TWho::Program, TWho::Reference}) DrawFrame(part, who);
  uint64_t allocations = 0;  // by the program's frames
  for (auto _ : state) {
    for (const TWho who : {TWho::Program, TWho::Reference}) {
      std::vector<double>& times = who == TWho::Program ? program : reference;
      const uint64_t before = bench::AllocationCount();
      double last = NowMs();
      for (int i = 0; i < kBlock; ++i) {
        const double own = DrawFrame(part, who);
        const double now = NowMs();
        // The first frame of a block pays for the switch; it is not kept.
        if (i > 0) times.push_back(part == TPart::Hall || part == TPart::Frame ? now - last : own);
        if (i > 0 && who == TWho::Program) whole.push_back(now - last);
        last = now;
      }
      if (who == TWho::Program) allocations += bench::AllocationCount() - before;
    }
  }
  state.counters["frame_ms"] = Median(whole);
  state.counters["program_allocations"] = static_cast<double>(allocations);
  TResult& r = results[state.range(0)][state.range(1)];
  r.program = Median(program);
  r.reference = Median(reference);
  state.counters["program_ms"] = r.program;
  state.counters["reference_ms"] = r.reference;
  state.counters["ratio"] = r.reference > 0 ? r.program / r.reference : 0;
}
BENCHMARK(BM_AgainstReference)
    ->ArgNames({"view", "part"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halvane

int main(int argc, char** argv) {
  using namespace halvane;
  // A second of frames per measurement unless the command line says
  // otherwise (a later flag wins).
  std::vector<char*> args(argv, argv + argc);
  char minTime[] = "--benchmark_min_time=1";
  args.insert(args.begin() + 1, minTime);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  if (scene != nullptr) {
    std::printf("\nmedian ms, program against its reference (ratio; target 1.1 or less)\n");
    for (size_t v = 0; v < std::size(kViews); ++v)
      for (size_t p = 0; p < 4; ++p) {
        const TResult& r = results[v][p];
        if (r.reference <= 0) continue;
        const double ratio = r.program / r.reference;
        std::printf("%-24s %-12s %7.3f against %7.3f: ratio %.2f %s\n", kViews[v].name, kPartNames[p],
                    r.program, r.reference, ratio, ratio <= 1.1 ? "met" : "MISSED");
      }
    scene->hall.Release();
    scene->mesh.reset();  // textures and buffers go while the context is current
    scene->fire.reset();
    scene->console.reset();
    scene->font.reset();
    scene->gl.reset();
    scene->window.reset();
  }
  benchmark::Shutdown();
  return 0;
}
