// The fire's draw leaves the GL state as it found it (depth writes end on),
// read back on the real context from two different starting states, both
// from its buffer and vertex array objects and from client arrays, which
// give the same picture.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effects/FireSettings.h"
#include "effects/GLParticleSystem.h"
#include "render/GLBufferObjects.h"
#include "tests/effects/EffectsFixtures.h"
#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

// Every piece of state the fire's draw could touch, and some it should
// never: enables, blending, texturing, current values, the client arrays
// and their buffers, the matrix mode, the draw buffer and write masks.
std::vector<double> DrawState() {
  std::vector<double> state;
  for (const GLenum flag : {GL_BLEND, GL_DEPTH_TEST, GL_TEXTURE_2D, GL_ALPHA_TEST, GL_CULL_FACE,
                            GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_NORMAL_ARRAY})
    state.push_back(glIsEnabled(flag));
  for (const GLenum name : {GL_BLEND_SRC_RGB,
                            GL_BLEND_DST_RGB,
                            GL_BLEND_SRC_ALPHA,
                            GL_BLEND_DST_ALPHA,
                            GL_BLEND_EQUATION_RGB,
                            GL_TEXTURE_BINDING_2D,
                            GL_ACTIVE_TEXTURE,
                            GL_CLIENT_ACTIVE_TEXTURE,
                            GL_ARRAY_BUFFER_BINDING,
                            GL_VERTEX_ARRAY_BINDING,
                            GL_DEPTH_WRITEMASK,
                            GL_DEPTH_FUNC,
                            GL_MATRIX_MODE,
                            GL_DRAW_BUFFER,
                            GL_SHADE_MODEL,
                            GL_VERTEX_ARRAY_SIZE,
                            GL_VERTEX_ARRAY_STRIDE,
                            GL_COLOR_ARRAY_SIZE,
                            GL_COLOR_ARRAY_STRIDE,
                            GL_TEXTURE_COORD_ARRAY_SIZE,
                            GL_TEXTURE_COORD_ARRAY_STRIDE,
                            GL_ATTRIB_STACK_DEPTH,
                            GL_CLIENT_ATTRIB_STACK_DEPTH,
                            GL_MODELVIEW_STACK_DEPTH}) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    state.push_back(value);
  }
  for (const GLenum name : {GL_CURRENT_COLOR, GL_CURRENT_TEXTURE_COORDS, GL_COLOR_WRITEMASK}) {
    GLfloat value[4] = {};
    glGetFloatv(name, value);
    state.insert(state.end(), value, value + 4);
  }
  GLint textureMode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &textureMode);
  state.push_back(textureMode);
  for (const GLenum name :
       {GL_VERTEX_ARRAY_POINTER, GL_COLOR_ARRAY_POINTER, GL_TEXTURE_COORD_ARRAY_POINTER}) {
    void* pointer = nullptr;
    glGetPointerv(name, &pointer);
    state.push_back(static_cast<double>(reinterpret_cast<uintptr_t>(pointer)));
  }
  return state;
}

class FireStateTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ResetDrawState();
    LookAtOrigin(camera, 0, 10);
  }
  void TearDown() override {
    glBlendFunc(GL_ONE, GL_ZERO);
    glColor4f(1, 1, 1, 1);
    glTexCoord4f(0, 0, 0, 1);
    ResetDrawState();
  }

  // The main window's fire, its particles spread out; useObjects as the
  // fire's UseBufferObjects. The same generator gives every fire the same
  // particles.
  static void MakeFire(TFire& fire, bool useObjects) {
    const std::string path = WriteTGA("state.tga", 2, 2, std::vector<uint8_t>(16, 200));
    fire.Random = [n = 0]() mutable { return (n++ % 89) / 89.0; };
    fire.UseBufferObjects = useObjects;
    ASSERT_TRUE(SetUpFire(fire, path));
    for (uint32_t t = 1; t <= 15; ++t) fire.Update(t);
  }

  static void Frame(TFire& fire, TCamera& camera) {
    fire.BeginDraw();
    fire.Draw(camera);
    fire.EndDraw();
  }

  TFirstPersonCamera camera;
};

TEST_F(FireStateTest, TheDrawLeavesTheStateAsItFoundIt) {
  TTexture other;
  ASSERT_TRUE(other.LoadFromFile(WriteTGA("other.tga", 1, 1, {10, 20, 30, 255})));
  static const float sentinels[3][4] = {};
  enum TBound { kOther, kNone, kTheFires };
  // The draw sets blending on with additive factors and binds the fire's
  // texture: starts that differ from that in each piece, in alpha factors
  // only, or not at all.
  const struct {
    const char* name;
    bool blend;
    GLenum factors[4];
    TBound texture;
  } starts[] = {
      {"blending on, other factors, another texture bound",
       true,
       {GL_ONE_MINUS_DST_COLOR, GL_SRC_COLOR, GL_ZERO, GL_DST_ALPHA},
       kOther},
      {"blending off, other factors, no texture bound",
       false,
       {GL_ONE_MINUS_DST_COLOR, GL_SRC_COLOR, GL_ZERO, GL_DST_ALPHA},
       kNone},
      {"blending off, additive but for alpha", false, {GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE}, kOther},
      {"blending off, one factor for all, the fire's texture bound",
       false,
       {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
       kTheFires},
      {"blending on and additive, the fire's texture bound",
       true,
       {GL_SRC_ALPHA, GL_ONE, GL_SRC_ALPHA, GL_ONE},
       kTheFires},
  };
  for (const bool useObjects : {true, false}) {
    TFire fire;
    MakeFire(fire, useObjects);
    for (const auto& start : starts) {
      const std::string where =
          std::string(start.name) + (useObjects ? ", buffer objects" : ", client arrays");
      start.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
      glBlendFuncSeparate(start.factors[0], start.factors[1], start.factors[2], start.factors[3]);
      glEnable(GL_TEXTURE_2D);
      glEnable(GL_DEPTH_TEST);
      const GLuint ids[] = {other.GetID(), 0, fire.Texture.GetID()};
      glBindTexture(GL_TEXTURE_2D, ids[start.texture]);
      glColor4f(0.25f, 0.5f, 0.75f, 0.125f);
      glTexCoord4f(0.5f, 0.25f, 2, 1);
      glVertexPointer(3, GL_FLOAT, 12, sentinels[0]);
      glColorPointer(3, GL_FLOAT, 16, sentinels[1]);
      glTexCoordPointer(3, GL_FLOAT, 0, sentinels[2]);
      const std::vector<double> before = DrawState();
      // The first frame makes the draw's own GL objects, the later ones reuse them.
      for (int frame = 0; frame < 3; ++frame) {
        Frame(fire, camera);
        EXPECT_EQ(DrawState(), before) << where << ", frame " << frame;
      }
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << where;
    }
  }
}

TEST_F(FireStateTest, ParticlesWithoutATextureLeaveBlendingAndTheBindingAlone) {
  // Nothing of blending or the binding is touched, so nothing is put back:
  // a state the textured draw would have to restore stays as it was.
  TTexture other;
  ASSERT_TRUE(other.LoadFromFile(WriteTGA("plain.tga", 1, 1, {10, 20, 30, 255})));
  TFire fire;
  MakeFire(fire, true);
  for (const auto& particle : fire.Particles) particle->Billboard.Texture = nullptr;
  glDisable(GL_BLEND);
  glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ZERO, GL_ONE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, other.GetID());
  glColor4f(0.5f, 0.25f, 1, 0.75f);
  const std::vector<double> before = DrawState();
  Frame(fire, camera);
  EXPECT_EQ(DrawState(), before);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FireStateTest, BufferObjectsWhereTheContextOffersThemAndOnePictureEitherWay) {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  const bool offered =
      VertexArraySupport(version, extensions) && BufferSupport(version, extensions) != TBufferSupport::None;
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  std::vector<uint8_t> pictures[2];
  for (const bool useObjects : {true, false}) {
    TFire fire;
    MakeFire(fire, useObjects);
    // Two frames: the second one fills the buffer it made in the first.
    for (int frame = 0; frame < 2; ++frame) {
      fire.Update(100 + frame);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      Frame(fire, camera);
    }
    EXPECT_EQ(fire.DrawsFromVertexArrayObject(), useObjects && offered) << version;
    pictures[useObjects] = ReadPixels(0, 0, 256, 256);
  }
  EXPECT_GT(std::count_if(pictures[1].begin(), pictures[1].end(), [](uint8_t v) { return v > 0; }), 1000);
  EXPECT_TRUE(pictures[0] == pictures[1]) << "the buffer's picture differs from the client arrays'";
}

}  // namespace
}  // namespace halvane::test
