// The mesh leaves out the back faces of objects made of convex solids: on the
// program's model, from views inside and outside the hall, a mirrored view
// and an eye inside a pillar, the picture is the one every face gives but
// where faces tie in depth, while fewer fragments reach the depth buffer; and
// the caller's face culling is left as it was.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <filesystem>
#include <memory>

#include "ase/ASEMesh.h"
#include "math/BaseMath.h"
#include "scene/Camera.h"
#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

class ASEMeshBackFacesTest : public GLTest {
 protected:
  static void SetUpTestSuite() {
    GLTest::SetUpTestSuite();
    const std::string data = SourceDir() + "/Data/";
    if (!std::filesystem::exists(data + "Models/pillars2.ASE")) return;
    hall_ = std::make_unique<TMeshASE>();
    hall_->TexturePath = data + "Textures\\";
    hall_->Load(data + "Models\\pillars2.ASE");
    hall_->UseVertexNormals = true;
    hall_->BuildBoundingVolumes();
  }
  static void TearDownTestSuite() {
    hall_.reset();  // its textures go while the context is current
    GLTest::TearDownTestSuite();
  }
  void SetUp() override {
    GLTest::SetUp();
    if (!hall_) GTEST_SKIP() << "no Data/Models/pillars2.ASE";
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

  // One frame in the main window's state. With every face drawn, an alpha
  // test that passes everything stands in: it changes no pixel, but it is
  // outside the plain raster state, so the mesh keeps every face.
  std::vector<uint8_t> Frame(bool everyFace, GLuint* fragments) {
    glClearColor(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    if (everyFace) {
      glEnable(GL_ALPHA_TEST);
      glAlphaFunc(GL_ALWAYS, 0.0f);
    }
    glBeginQuery(GL_SAMPLES_PASSED, query_);
    hall_->Draw(camera_);
    glEndQuery(GL_SAMPLES_PASSED);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glGetQueryObjectuiv(query_, GL_QUERY_RESULT, fragments);
    depth_.resize(256 * 256);
    glReadPixels(0, 0, 256, 256, GL_DEPTH_COMPONENT, GL_FLOAT, depth_.data());
    return ReadPixels(0, 0, 256, 256);
  }

  static inline std::unique_ptr<TMeshASE> hall_;
  std::vector<float> depth_;
  TFirstPersonCamera camera_;
  GLuint query_ = 0;
};

// A pixel may differ only where a back face and a front face meet at an edge
// and tie in depth (within two steps of the 24-bit depth buffer): which of
// tied fragments wins is an accident of drawing order and rounding.
TEST_F(ASEMeshBackFacesTest, LeavingThemOutChangesNoPixelOfTheHallButDepthTies) {
  struct TView {
    const char* what;
    TVector position;
    float yaw, pitch;
    bool mirrored;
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
  constexpr float kTie = 2.0f / (1 << 24);
  for (const TView& view : views) {
    Look(view.position, view.yaw, view.pitch, view.mirrored);
    GLuint some = 0, all = 0;
    const std::vector<uint8_t> leftOut = Frame(false, &some);
    const std::vector<float> leftOutDepth = depth_;
    const std::vector<uint8_t> everyFace = Frame(true, &all);
    size_t ties = 0;
    for (size_t i = 0; i < leftOut.size(); i += 4) {
      if (std::equal(&leftOut[i], &leftOut[i] + 4, &everyFace[i])) continue;
      ++ties;
      EXPECT_NEAR(leftOutDepth[i / 4], depth_[i / 4], kTie)
          << view.what << ": pixel " << (i / 4) % 256 << ", " << (i / 4) / 256 << " differs";
    }
    EXPECT_LE(ties, 8u) << view.what;
    if (view.fewerFragments) {
      EXPECT_LT(some, all) << view.what;
    }
    if (view.mirrored) {
      EXPECT_EQ(some, all) << view.what << ": a mirrored view keeps every face";
    }
  }
}

TEST_F(ASEMeshBackFacesTest, TheCallersFaceCullingStaysAsItWas) {
  Look(MakeVector(0, 2, 0), 0, 0);
  GLuint fragments = 0;
  Frame(false, &fragments);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));

  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  Frame(false, &fragments);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(GetInteger(GL_CULL_FACE_MODE), GL_FRONT);
  glCullFace(GL_BACK);
  glDisable(GL_CULL_FACE);
}

}  // namespace
}  // namespace halvane::test
