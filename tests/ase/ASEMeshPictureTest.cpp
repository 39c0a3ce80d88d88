// The program's model drawn by the mesh against the plain picture of every
// face (drawn here face by face in immediate mode): from eight views inside
// and outside the hall, a mirrored one and an eye inside a pillar, with the
// vertex buffer and in immediate mode, the mesh gives that picture but where
// faces tie in depth, with fewer fragments where it leaves back faces out;
// both paths light the same; and each leaves the GL state as it found it.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <filesystem>
#include <memory>

#include "ase/ASEMesh.h"
#include "math/BaseMath.h"
#include "render/GLBufferObjects.h"
#include "scene/Camera.h"
#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

class ASEMeshPictureTest : public GLTest {
 protected:
  static void SetUpTestSuite() {
    GLTest::SetUpTestSuite();
    const std::string data = SourceDir() + "/Data/";
    if (!std::filesystem::exists(data + "Models/pillars2.ASE")) return;
    for (const bool buffers : {true, false}) {
      auto hall = std::make_unique<TMeshASE>();
      hall->UseBufferObjects = buffers;
      hall->TexturePath = data + "Textures\\";
      hall->Load(data + "Models\\pillars2.ASE");
      hall->UseVertexNormals = true;
      hall->BuildBoundingVolumes();
      (buffers ? buffered_ : immediate_) = std::move(hall);
    }
  }
  static void TearDownTestSuite() {
    buffered_.reset();  // buffers and textures go while the context is current
    immediate_.reset();
    GLTest::TearDownTestSuite();
  }
  void SetUp() override {
    GLTest::SetUp();
    if (!buffered_) GTEST_SKIP() << "no Data/Models/pillars2.ASE";
    glGenQueries(1, &query_);
  }
  void TearDown() override {
    if (query_ != 0) glDeleteQueries(1, &query_);
  }

  void Look(const TVector& position, float yaw, float pitch, bool mirrored = false) {
    camera_.ViewVolume.ViewportWidth = 256;
    camera_.ViewVolume.ViewportHeight = 256;
    camera_.ViewVolume.FarClip = 50.0;
    camera_.Position = position;
    camera_.Yaw = yaw;
    camera_.Pitch = pitch;
    camera_.Apply();
    if (mirrored) glScalef(-1.0f, 1.0f, 1.0f);
    camera_.UpdateFrustum();
  }

  // Every face of every object, texture by its object's first face, as
  // the file gives it.
  static void DrawEveryFace(const TMeshASE& hall) {
    glPushMatrix();
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glDisable(GL_BLEND);
    ForEachObject(*hall.ASEFile, [&](const TASEGeomObject& object) {
      const TASEMesh& m = *object.Mesh;
      const auto& faces = m.FaceList->Faces;
      hall.Textures[static_cast<size_t>(faces[0].MaterialID)]->Bind();
      glBegin(GL_TRIANGLES);
      for (size_t i = 0; i < faces.size(); ++i) {
        const TASETriple& t = m.TFaceList->TFaces[i];
        for (const auto& [vertex, tvertex] :
             {std::pair{faces[i].A, t.A}, {faces[i].B, t.B}, {faces[i].C, t.C}}) {
          const TVector3& uv = m.TVertexList->TVertices[static_cast<size_t>(tvertex)];
          const TVector3& n = m.Normals->VertexNormals[static_cast<size_t>(vertex)];
          const TVector3& v = m.VertexList->Vertices[static_cast<size_t>(vertex)];
          glTexCoord2f(uv.x, uv.y);
          glNormal3f(n.x, n.y, n.z);
          glVertex3f(v.x, v.y, v.z);
        }
      }
      glEnd();
    });
    glPopMatrix();
  }

  // One frame in the main window's state, by the mesh or (null) every face.
  std::vector<uint8_t> Frame(TMeshASE* mesh, GLuint* fragments) {
    glClearColor(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glBeginQuery(GL_SAMPLES_PASSED, query_);
    mesh != nullptr ? mesh->Draw(camera_) : DrawEveryFace(*buffered_);
    glEndQuery(GL_SAMPLES_PASSED);
    glDisable(GL_DEPTH_TEST);
    glGetQueryObjectuiv(query_, GL_QUERY_RESULT, fragments);
    depth_.resize(256 * 256);
    glReadPixels(0, 0, 256, 256, GL_DEPTH_COMPONENT, GL_FLOAT, depth_.data());
    return ReadPixels(0, 0, 256, 256);
  }

  // Pixels of picture that differ from reference; each may differ only where
  // a back face ties in depth with a front face (within two steps of the
  // 24-bit depth buffer): which of tied fragments wins is an accident of
  // drawing order and rounding. They tie along a solid's own edges and where
  // the hall's solids touch (a beam against the ceiling, a base on the floor).
  size_t Ties(const std::vector<uint8_t>& picture, const std::vector<float>& depth,
              const std::vector<uint8_t>& reference, const std::vector<float>& referenceDepth,
              const std::string& what) {
    constexpr float kTie = 2.0f / (1 << 24);
    size_t ties = 0;
    for (size_t i = 0; i < picture.size(); i += 4) {
      if (std::equal(&picture[i], &picture[i] + 4, &reference[i])) continue;
      ++ties;
      EXPECT_NEAR(depth[i / 4], referenceDepth[i / 4], kTie)
          << what << ": pixel " << (i / 4) % 256 << ", " << (i / 4) / 256 << " differs";
    }
    return ties;
  }

  static inline std::unique_ptr<TMeshASE> buffered_;   // asks for a vertex buffer
  static inline std::unique_ptr<TMeshASE> immediate_;  // keeps the immediate mode
  std::vector<float> depth_;
  TFirstPersonCamera camera_;
  GLuint query_ = 0;
};

TEST_F(ASEMeshPictureTest, EveryViewShowsThePictureOfEveryFaceFromTheBufferAndInImmediateMode) {
  struct TView {
    const char* what;
    TVector position;
    float yaw, pitch;
    bool mirrored;        // culling the back faces would cull the front ones here
    bool fewerFragments;  // a back face reaches the depth buffer here when every face is drawn
  };
  const TView views[] = {
      {"the start view", MakeVector(0, 2, 0), 0, 0, false, true},
      {"four steps back", MakeVector(0, 2, 4), 0, 0, false, true},
      {"looking up", MakeVector(0, 2, -8), 0, 50, false, false},
      {"looking down", MakeVector(0, 5, -8), 0, -60, false, false},
      {"along the left row", MakeVector(-2.5f, 1, -6), 110, 10, false, false},
      {"from inside a pillar", MakeVector(-4, 2, 0), 0, 0, false, false},
      {"from outside the hall", MakeVector(0, 9, 20), 0, -15, false, false},
      {"in a mirror", MakeVector(0, 2, 0), 30, 0, true, false},
  };
  // Lines of tied pixels, a fifth of a percent of the view.
  constexpr size_t kMostTies = 256 * 256 / 500;
  for (const TView& view : views) {
    Look(view.position, view.yaw, view.pitch, view.mirrored);
    GLuint all = 0;
    const std::vector<uint8_t> everyFace = Frame(nullptr, &all);
    const std::vector<float> everyFaceDepth = depth_;
    for (TMeshASE* mesh : {buffered_.get(), immediate_.get()}) {
      const std::string what =
          std::string(view.what) + (mesh == immediate_.get() ? ", immediate" : ", buffer");
      GLuint some = 0;
      const std::vector<uint8_t> picture = Frame(mesh, &some);
      EXPECT_LE(Ties(picture, depth_, everyFace, everyFaceDepth, what), kMostTies) << what;
      if (view.fewerFragments) {
        EXPECT_LT(some, all) << what;
      }
    }
  }
}

// Lighting reads the normals: with either kind, both paths give one picture.
TEST_F(ASEMeshPictureTest, TheBufferAndTheImmediateModeSendTheSameNormals) {
  Look(MakeVector(-2.5f, 1, -6), 110, 10);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  for (const bool vertexNormals : {false, true}) {
    buffered_->UseVertexNormals = immediate_->UseVertexNormals = vertexNormals;
    GLuint fragments = 0;
    const std::vector<uint8_t> fromBuffer = Frame(buffered_.get(), &fragments);
    const std::vector<float> fromBufferDepth = depth_;
    const std::vector<uint8_t> immediate = Frame(immediate_.get(), &fragments);
    EXPECT_EQ(Ties(immediate, depth_, fromBuffer, fromBufferDepth, "lit"), 0u) << vertexNormals;
  }
  buffered_->UseVertexNormals = immediate_->UseVertexNormals = true;
  glDisable(GL_LIGHT0);
  glDisable(GL_LIGHTING);
}

TEST_F(ASEMeshPictureTest, DrawingLeavesTheGLStateAsItFoundIt) {
  const GLenum switches[] = {GL_CULL_FACE,   GL_DEPTH_TEST,   GL_TEXTURE_2D,         GL_LIGHTING,
                             GL_ALPHA_TEST,  GL_VERTEX_ARRAY, GL_NORMAL_ARRAY,       GL_TEXTURE_COORD_ARRAY,
                             GL_COLOR_ARRAY, GL_STENCIL_TEST, GL_POLYGON_OFFSET_FILL};
  const GLenum values[] = {GL_CULL_FACE_MODE, GL_FRONT_FACE, GL_MATRIX_MODE, GL_MODELVIEW_STACK_DEPTH,
                           GL_DEPTH_FUNC};
  const bool buffers =
      BufferSupport(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                    reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))) != TBufferSupport::None;
  auto state = [&] {
    std::vector<GLint> s;
    for (const GLenum e : switches) s.push_back(glIsEnabled(e));
    for (const GLenum e : values) s.push_back(GetInteger(e));
    if (buffers) s.push_back(GetInteger(GL_ARRAY_BUFFER_BINDING));
    TMatrix modelView{};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    for (const float f : modelView) s.push_back(static_cast<GLint>(f * 1000));
    return s;
  };
  // The start view culls back faces, the pillar view keeps some.
  for (const TVector& position : {MakeVector(0, 2, 0), MakeVector(-4, 2, 0)}) {
    Look(position, 0, 0);
    for (TMeshASE* mesh : {buffered_.get(), immediate_.get()}) {
      glEnable(GL_DEPTH_TEST);
      glEnable(GL_BLEND);
      const std::vector<GLint> before = state();
      while (glGetError() != GL_NO_ERROR) {
      }
      mesh->Draw(camera_);
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
      EXPECT_EQ(state(), before);
      EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending stays off";
      EXPECT_EQ(static_cast<GLuint>(GetInteger(GL_TEXTURE_BINDING_2D)), mesh->Textures.back()->GetID())
          << "the last object's texture stays bound";
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
  }
  glDisable(GL_DEPTH_TEST);
}

// Where the context offers buffer objects the mesh draws from one; the test
// also runs on contexts that report GL 1.4 with and without the extension.
TEST_F(ASEMeshPictureTest, TheMeshDrawsFromABufferWhereTheContextHasThem) {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  EXPECT_EQ(buffered_->DrawsFromBuffer(), BufferSupport(version, extensions) != TBufferSupport::None)
      << version;
  EXPECT_FALSE(immediate_->DrawsFromBuffer());
}

}  // namespace
}  // namespace halvane::test
