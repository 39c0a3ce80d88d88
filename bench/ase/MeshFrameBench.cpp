// The frame time of the program's model, Data/Models/pillars2.ASE, drawn
// from the start view at 640 x 480 on an offscreen llvmpipe context, against
// the empty frame (clear and swap only) in the same run. Target: at most
// twice the empty frame's time with culling on. The same frames drawn
// through vertex arrays show what a GL 1.1 path would gain, and a frame of
// one textured quad over the whole view what the fill alone costs. HALVANE_SOURCE
// names the folder that holds Data/ (the source tree by default).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ase/ASEMesh.h"
#include "ase/ConvexSolids.h"
#include "math/BaseMath.h"
#include "render/HeapSettings.h"
#include "render/MessageBox.h"
#include "render/OffscreenGL.h"
#include "scene/BoundingVolumes.h"
#include "scene/Camera.h"

namespace halvane::bench {
namespace {

std::unique_ptr<TOffscreenGL> context;
std::unique_ptr<TMeshASE> mesh;
TFirstPersonCamera camera;
double emptyFrame = 0.0;  // milliseconds per frame, for the ratio
double culledFrame = 0.0;
double oneScreenFrame = 0.0;

// The same picture through GL 1.1 vertex arrays built once, for the choice
// between them and the immediate mode the mesh uses: one array of corners
// per object with its first face's texture, culled like the mesh, back faces
// too. The program's model has every list and sound indices; objects
// lacking a list are left out.
struct TArrayObject {
  const TASEGeomObject* object;
  GLuint texture;
  bool convex;                 // made of convex solids: back faces may go while beyond the near plane
  std::vector<float> corners;  // u, v, nx, ny, nz, x, y, z per corner (GL_T2F_N3F_V3F)
};
std::vector<TArrayObject> arrays;

void BuildArrays() {
  auto add = [](const TASEGeomObject& object) {
    if (!object.Mesh || !object.Mesh->FaceList || !object.Mesh->VertexList || !object.Mesh->TFaceList ||
        !object.Mesh->TVertexList || !object.Mesh->Normals || object.Mesh->FaceList->Faces.empty())
      return;
    const TASEMesh& m = *object.Mesh;
    const auto& faces = m.FaceList->Faces;
    TArrayObject a{&object,
                   mesh->Textures[static_cast<size_t>(faces[0].MaterialID)]->GetID(),
                   FacesFormConvexSolids(m.VertexList->Vertices, faces),
                   {}};
    for (size_t i = 0; i < faces.size(); ++i) {
      const TASETriple& t = m.TFaceList->TFaces[i];
      const int32_t corners[3][2] = {{faces[i].A, t.A}, {faces[i].B, t.B}, {faces[i].C, t.C}};
      for (const auto& [vertex, tvertex] : corners) {
        const TVector3& uv = m.TVertexList->TVertices[static_cast<size_t>(tvertex)];
        const TVector3& n = m.Normals->VertexNormals[static_cast<size_t>(vertex)];
        const TVector3& v = m.VertexList->Vertices[static_cast<size_t>(vertex)];
        a.corners.insert(a.corners.end(), {uv.x, uv.y, n.x, n.y, n.z, v.x, v.y, v.z});
      }
    }
    arrays.push_back(std::move(a));
  };
  for (const auto& object : mesh->ASEFile->GeomObjects) add(*object);
  for (const auto& group : mesh->ASEFile->Groups)
    for (const auto& object : group->GeomObjects) add(*object);
}

void DrawArrays() {
  glPushMatrix();
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
  for (const TArrayObject& a : arrays) {
    const auto* sphere = static_cast<const TSphereBoundingVolume*>(a.object->BoundingVolume.get());
    if (SphereInFrustum(sphere->Volume, camera.Frustum) == 0) continue;
    const bool cull = a.convex && SphereBeyondPlane(sphere->Volume, camera.Frustum[fpNear]);
    cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, a.texture);
    TTexture::NoBlend();
    glInterleavedArrays(GL_T2F_N3F_V3F, 0, a.corners.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(a.corners.size() / 8));
  }
  glDisable(GL_CULL_FACE);
  glPopMatrix();
}

// One screen of textured fill and nothing else: a quad over the whole view
// with the floor's mipmapped texture repeated as the floor repeats it. A model
// seen from inside costs at least this much.
void DrawOneTexturedScreen() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  mesh->Textures[3]->Bind();
  TTexture::NoBlend();
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(-1, -1, 0);
  glTexCoord2f(8, 0);
  glVertex3f(1, -1, 0);
  glTexCoord2f(8, 6);
  glVertex3f(1, 1, 0);
  glTexCoord2f(0, 6);
  glVertex3f(-1, 1, 0);
  glEnd();
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

enum TDraw { dNothing, dMesh, dArrays, dOneScreen };

void Frame(TDraw draw) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (draw != dNothing) {
    camera.Apply();
    camera.UpdateFrustum();
    if (draw == dMesh) {
      mesh->Draw(camera);
    } else if (draw == dArrays) {
      DrawArrays();
    } else {
      DrawOneTexturedScreen();
    }
  }
  context->Swap();
  glFinish();
}

void BM_EmptyFrame(benchmark::State& state) {
  for (auto _ : state) Frame(dNothing);
}

void BM_OneTexturedScreen(benchmark::State& state) {
  for (auto _ : state) Frame(dOneScreen);
}

void BM_ModelFrame(benchmark::State& state) {
  mesh->Culling = state.range(0) != 0;
  for (auto _ : state) Frame(dMesh);
  state.counters["drawn"] = mesh->DrawnCount;
  mesh->Culling = true;
}

void BM_ModelFrameVertexArrays(benchmark::State& state) {
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  for (auto _ : state) Frame(dArrays);
  glPopClientAttrib();
}

BENCHMARK(BM_EmptyFrame)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneTexturedScreen)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelFrame)
    ->ArgName("culling")
    ->Arg(1)
    ->Arg(0)
    ->MinTime(2.0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelFrameVertexArrays)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMillisecond);

// Keeps the console output and takes the empty and the culled model frame
// times for the ratio.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const double perFrame = run.GetAdjustedRealTime();
      if (run.benchmark_name().rfind("BM_EmptyFrame", 0) == 0) emptyFrame = perFrame;
      if (run.benchmark_name().find("culling:1") != std::string::npos) culledFrame = perFrame;
      if (run.benchmark_name().rfind("BM_OneTexturedScreen", 0) == 0) oneScreenFrame = perFrame;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace
}  // namespace halvane::bench

int main(int argc, char** argv) {
  using namespace halvane;
  using namespace halvane::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SetBatchMode(true);
  std::string error;
  UseFrameFriendlyHeap();
  context = TOffscreenGL::Create(640, 480, &error);
  if (!context) {
    std::fprintf(stderr, "no GL context: %s\n", error.c_str());
    return 1;
  }
  const char* source = std::getenv("HALVANE_SOURCE");
  const std::string data = std::string(source != nullptr ? source : HALVANE_SOURCE_DIR) + "/Data/";

  // The main window's set-up: its fixed GL state, the camera at (0, 2, 0)
  // looking down -z with far distance 50, the mesh with vertex normals.
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  camera.ViewVolume.FarClip = 50.0;
  camera.ViewVolume.ViewportWidth = 640;
  camera.ViewVolume.ViewportHeight = 480;
  camera.Position = MakeVector(0, 2, 0);
  mesh = std::make_unique<TMeshASE>();
  mesh->TexturePath = data + "Textures\\";
  if (!mesh->Load(data + "Models\\pillars2.ASE")) {
    std::fprintf(stderr, "cannot load %sModels/pillars2.ASE\n", data.c_str());
    return 1;
  }
  mesh->UseVertexNormals = true;
  mesh->BuildBoundingVolumes();
  BuildArrays();

  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (emptyFrame > 0 && culledFrame > 0) {
    const double ratio = culledFrame / emptyFrame;
    std::printf("model frame %.3f ms, empty frame %.3f ms: ratio %.2f (target 2 or less) %s\n", culledFrame,
                emptyFrame, ratio, ratio <= 2.0 ? "met" : "MISSED");
  }
  if (emptyFrame > 0 && oneScreenFrame > 0)
    std::printf("one textured screen alone %.3f ms: ratio %.2f, the least any model seen from inside costs\n",
                oneScreenFrame, oneScreenFrame / emptyFrame);
  arrays.clear();
  mesh.reset();  // its textures go while the context is current
  context.reset();
  benchmark::Shutdown();
  return 0;
}
