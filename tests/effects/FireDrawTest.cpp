#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/FireSettings.h"
#include "effects/GLParticleSystem.h"
#include "tests/effects/EffectsFixtures.h"
#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

class FireDrawTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ResetDrawState();
    glEnable(GL_DEPTH_TEST);
    LookAtOrigin(camera, 0, 5);
  }
  void TearDown() override { ResetDrawState(); }

  // One particle standing still at the origin, drawn untextured in white.
  static void StillParticle(TParticleSystem& system, float decay) {
    system.Random = [] { return 0.5; };
    system.Acceleration = MakeVector(0, 0, 0);
    system.Color = MakeColor(1, 1, 1, 1);
    system.ParticleSize = 0.5f;
    system.Decay = decay;
    system.Init(1);
  }

  static void Frame(TParticleSystem& system, TCamera& camera, uint32_t time) {
    system.BeginDraw();
    system.Update(time);
    system.Draw(camera);
    system.EndDraw();
  }

  TFirstPersonCamera camera;
};

TEST_F(FireDrawTest, AFrameLeavesTheStacksAndStateAsTheyWere) {
  const std::string path = WriteTGA("particle.tga", 2, 2, std::vector<uint8_t>(16, 200));
  glEnable(GL_TEXTURE_2D);
  TFire fire;
  ASSERT_TRUE(SetUpFire(fire, path));
  EXPECT_EQ(fire.TextureName, path);
  glBindTexture(GL_TEXTURE_2D, 0);
  LookAtOrigin(camera, 0, 10);  // the fire stands two units up

  // The particles go as client arrays: the caller's array pointers and
  // current colour come back.
  static const float sentinel[4] = {};
  glVertexPointer(3, GL_FLOAT, 0, sentinel);
  glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
  TMatrix modelView;
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
  const GLint attributes = GetInteger(GL_ATTRIB_STACK_DEPTH);
  const GLint modelViews = GetInteger(GL_MODELVIEW_STACK_DEPTH);
  const GLint projections = GetInteger(GL_PROJECTION_STACK_DEPTH);

  // Through a re-emission with every particle dead (the tenth frame) and on.
  for (uint32_t t = 1; t <= 25; ++t) {
    Frame(fire, camera, t);
    ASSERT_EQ(GetInteger(GL_ATTRIB_STACK_DEPTH), attributes) << "frame " << t;
    ASSERT_EQ(GetInteger(GL_MODELVIEW_STACK_DEPTH), modelViews) << "frame " << t;
    ASSERT_EQ(GetInteger(GL_PROJECTION_STACK_DEPTH), projections) << "frame " << t;
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "frame " << t;
  }
  TMatrix after;
  glGetFloatv(GL_MODELVIEW_MATRIX, after.data());
  EXPECT_EQ(after, modelView);
  EXPECT_EQ(GetInteger(GL_MATRIX_MODE), GL_MODELVIEW);
  // The billboards switched blending on and bound the texture; the saved
  // attributes put both back.
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(GetInteger(GL_TEXTURE_BINDING_2D), 0);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(GetInteger(GL_DEPTH_WRITEMASK), GL_TRUE);
  for (const GLenum array : {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
    EXPECT_FALSE(glIsEnabled(array));
  void* pointer = nullptr;
  glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
  EXPECT_EQ(pointer, sentinel);
  float colour[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  // Something burned above the middle of the view.
  const std::vector<uint8_t> upper = ReadPixels(0, 128, 256, 128);
  int lit = 0;
  for (size_t i = 0; i < upper.size(); i += 4) lit += upper[i] > 0;
  EXPECT_GT(lit, 100);
}

TEST_F(FireDrawTest, ParticlesAreHiddenByTheSceneButWriteNoDepth) {
  // An opaque wall in front of the fire's left half, at z = 1.
  glColor4f(0, 0, 1, 1);
  glBegin(GL_QUADS);
  glVertex3f(-3, -3, 1);
  glVertex3f(0, -3, 1);
  glVertex3f(0, 3, 1);
  glVertex3f(-3, 3, 1);
  glEnd();
  float wallDepth = 0;
  glReadPixels(100, 128, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &wallDepth);

  TFire fire;
  StillParticle(fire, 0.0f);
  fire.Particles[0]->Life = 1.0f;
  fire.BeginDraw();
  fire.Draw(camera);
  fire.EndDraw();

  const std::vector<uint8_t> hidden = ReadPixel(100, 128);
  EXPECT_EQ(hidden[0], 0);
  EXPECT_EQ(hidden[2], 255);
  EXPECT_EQ(ReadPixel(150, 128)[0], 255);
  float depth = 0;
  glReadPixels(150, 128, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_EQ(depth, 1.0f);
  glReadPixels(100, 128, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_EQ(depth, wallDepth);
}

TEST_F(FireDrawTest, AlphaIsTheParticlesLife) {
  // Additive blending of white over black shows the alpha as the level.
  TFire fire;
  StillParticle(fire, 0.1f);
  fire.BeginDraw();
  fire.Draw(camera);
  fire.EndDraw();
  EXPECT_EQ(ReadPixel(128, 128)[0], 255);
  EXPECT_EQ(fire.Particles[0]->Billboard.Color.a, 1.0f);

  for (uint32_t t = 1; t <= 5; ++t) fire.Update(t);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  fire.BeginDraw();
  fire.Draw(camera);
  fire.EndDraw();
  EXPECT_NEAR(fire.Particles[0]->Life, 0.5f, 1e-6);
  EXPECT_EQ(fire.Particles[0]->Billboard.Color.a, fire.Particles[0]->Life);
  EXPECT_NEAR(ReadPixel(128, 128)[0], 128, 1);
}

TEST_F(FireDrawTest, OnlyTheFireDrawsWhenAllAreDead) {
  // A decay of 1 spends the one particle at the first update: it is
  // re-emitted before any particle survived.
  TParticleSystem plain;
  TFire fire;
  StillParticle(plain, 1.0f);
  StillParticle(fire, 1.0f);

  Frame(plain, camera, 1);
  EXPECT_TRUE(plain.AllDead);
  EXPECT_EQ(ReadPixel(128, 128)[0], 0);
  EXPECT_EQ(GetInteger(GL_ATTRIB_STACK_DEPTH), 0);

  Frame(fire, camera, 1);
  EXPECT_TRUE(fire.AllDead);
  EXPECT_EQ(ReadPixel(128, 128)[0], 255);
}

TEST_F(FireDrawTest, DrawIsPlacedByOriginAndTheObjectsPosition) {
  // Origin and the object's own position both move the particles; the
  // billboard's position starts at Origin, so Origin counts twice.
  TFire fire;
  StillParticle(fire, 0.0f);
  fire.Origin = MakeVector(0.5f, 0, 0);
  fire.Init(1);
  fire.Position = MakeVector(-1.0f, 0, 0);
  fire.BeginDraw();
  fire.Draw(camera);
  fire.EndDraw();
  EXPECT_EQ(ReadPixel(128, 128)[0], 255);  // centre at x = 0
  const int offset = static_cast<int>(PixelsPerUnit(5) * 0.55);
  EXPECT_EQ(ReadPixel(128 + offset, 128)[0], 0);
  EXPECT_EQ(ReadPixel(128 - offset, 128)[0], 0);
}

// A camera that notes the model-view stack depth at each billboard.
class DepthProbeCamera : public TCamera {
 public:
  void GetRotationMatrix(TMatrix& M) override {
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    Depths.push_back(depth);
    IdentityMatrix(M);
  }
  std::vector<GLint> Depths;
};

TEST_F(FireDrawTest, TheFireDrawsItsParticlesOneMatrixDeeper) {
  const GLint base = GetInteger(GL_MODELVIEW_STACK_DEPTH);
  TParticleSystem plain;
  TFire fire;
  StillParticle(plain, 0.1f);
  StillParticle(fire, 0.1f);
  DepthProbeCamera plainCamera;
  DepthProbeCamera fireCamera;
  Frame(plain, plainCamera, 1);
  Frame(fire, fireCamera, 1);
  // The system's BeginDraw pushes one; the fire one more. The camera is
  // asked once for all the particles.
  EXPECT_EQ(plainCamera.Depths, std::vector<GLint>{base + 1});
  EXPECT_EQ(fireCamera.Depths, std::vector<GLint>{base + 2});
  EXPECT_EQ(GetInteger(GL_MODELVIEW_STACK_DEPTH), base);
}

// The fire's particles drawn one by one, each billboard on its own, as the
// picture the batched draw must give.
void DrawOneByOne(TFire& fire, TCamera& camera) {
  fire.BeginDraw();
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDepthMask(GL_FALSE);
  glTranslatef(fire.Origin.x, fire.Origin.y, fire.Origin.z);
  for (const auto& particle : fire.Particles) {
    particle->Billboard.Color.a = particle->Life;
    particle->Billboard.BeginDraw();
    particle->Billboard.Draw(camera);
  }
  glPopAttrib();
  glDepthMask(GL_TRUE);
  fire.EndDraw();
}

TEST_F(FireDrawTest, TheBatchedDrawGivesTheBillboardsPicture) {
  // A soft 16 x 16 particle with mipmaps, so that filtering, blending and
  // the per-particle colour and alpha all show in the pixels; a few
  // particles without a texture and one with a texture of its own test the
  // runs of one texture each.
  std::vector<uint8_t> soft;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const auto level = static_cast<uint8_t>(std::max(0.0, 255 * (1 - std::hypot(x - 7.5, y - 7.5) / 8)));
      soft.insert(soft.end(), {level, level, level, static_cast<uint8_t>(level / 2 + 127)});
    }
  const std::string path = WriteTGA("soft.tga", 16, 16, soft);
  TTexture other;
  ASSERT_TRUE(other.LoadFromFile(WriteTGA("other.tga", 1, 1, {40, 200, 90, 255})));
  glEnable(GL_TEXTURE_2D);
  TFire fire;
  ASSERT_TRUE(fire.LoadTexture(path));
  ApplyFireSettings(fire);
  fire.Origin = MakeVector(0, -1, 0);
  fire.Init(kFireParticles);
  fire.Particles[4]->Billboard.Texture = nullptr;
  fire.Particles[5]->Billboard.Texture = nullptr;
  fire.Particles[20]->Billboard.Texture = &other;
  for (uint32_t t = 1; t <= 17; ++t) fire.Update(t);  // spread out, ages staggered

  for (const float yaw : {0.0f, 35.0f, -120.0f}) {
    LookAtOrigin(camera, yaw, 4);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawOneByOne(fire, camera);
    const std::vector<uint8_t> expected = ReadPixels(0, 0, 256, 256);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    fire.BeginDraw();
    fire.Draw(camera);
    fire.EndDraw();
    const std::vector<uint8_t> drawn = ReadPixels(0, 0, 256, 256);
    // The corners are turned on the CPU rather than by the model-view
    // matrix, so they differ in the last bits of a float: a pixel centre on
    // an edge may fall to the other side, and interpolated texture
    // coordinates and colours may round one level differently. Allowed: one
    // level in any channel, and more only at a few edge pixels.
    int lit = 0, offByOne = 0, offByMore = 0;
    for (size_t i = 0; i < drawn.size(); i += 4) {
      int most = 0;
      for (size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(drawn[i + c] - expected[i + c]));
      lit += expected[i] > 0;
      offByOne += most == 1;
      offByMore += most > 1;
    }
    EXPECT_GT(lit, 2000) << "yaw " << yaw;
    EXPECT_LE(offByMore, 20) << "yaw " << yaw;
    RecordProperty("off_by_one_" + std::to_string(static_cast<int>(yaw)), offByOne);
  }
}

TEST_F(FireDrawTest, TheSharedTextureIsReleasedOnce) {
  const std::string path = WriteTGA("shared.tga", 1, 1, {255, 255, 255, 255});
  GLuint id = 0;
  {
    TFire fire;
    ASSERT_TRUE(fire.LoadTexture(path));
    id = fire.Texture.GetID();
    fire.Init(30);
    for (const auto& p : fire.Particles) EXPECT_EQ(p->Billboard.Texture, &fire.Texture);
  }
  EXPECT_FALSE(glIsTexture(id));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace halvane::test
