/*
 * Draws single billboards in the real GL context and judges them by pixels read back and GL state
 * queried afterwards. The drawing tests aim the fixture's camera at the origin, set the
 * billboard's public fields, then call BeginDraw and Draw in that order, because BeginDraw pushes
 * the modelview matrix that Draw pops. Sizes and positions are measured from red values above 128,
 * so the measured quads are white on a black clear. The last test draws nothing and checks only
 * who releases a texture.
 */
#include "effects/GLBillboard.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "tests/effects/EffectsFixtures.h"
#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

class BillboardTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ResetDrawState();
  }
  void TearDown() override { ResetDrawState(); }

  static bool Lit(int x, int y) { return ReadPixel(x, y)[0] > 128; }

  // The lit run of the row or column through (x, y), as first and last pixel.
  static std::pair<int, int> Run(int x, int y, bool horizontal) {
    // A row is 256 by 1 and a column 1 by 256, so both arrive as 256 pixels of four bytes and 4 *
    // i is the red of pixel i either way.
    const std::vector<uint8_t> line = horizontal ? ReadPixels(0, y, 256, 1) : ReadPixels(x, 0, 1, 256);
    int first = -1;
    int last = -1;
    for (int i = 0; i < 256; ++i) {
      if (line[4 * i] > 128) {
        if (first < 0) first = i;
        // Overwritten at each lit pixel, so gaps go unnoticed: lit pixels 10 to 20 and 30 to 40
        // give {10, 40}. A wholly dark line gives {-1, -1}.
        last = i;
      }
    }
    return {first, last};
  }

  TFirstPersonCamera camera;
};

TEST_F(BillboardTest, QuadFacesTheCameraFromEveryHeading) {
  // Edge 1.0 at 5 units: about 95.5 pixels whichever way the camera looks.
  const double edge = PixelsPerUnit(5);
  for (float yaw : {0.0f, 90.0f, -135.0f, 200.0f}) {
    glClear(GL_COLOR_BUFFER_BIT);
    LookAtOrigin(camera, yaw, 5);
    TBillboard billboard;
    billboard.Texture = nullptr;
    // Size is half the edge, so 0.5 makes the edge of 1.0 that is expected.
    billboard.Size = 0.5f;
    billboard.Color = MakeColor(1, 1, 1, 1);
    billboard.BeginDraw();
    billboard.Draw(camera);

    const auto [left, right] = Run(128, 128, true);
    const auto [bottom, top] = Run(128, 128, false);
    EXPECT_NEAR(right - left + 1, edge, 2) << "yaw " << yaw;
    EXPECT_NEAR(top - bottom + 1, edge, 2) << "yaw " << yaw;
    // Pixels 0 to 255 have their middle at 127.5: a run from 80 to 175 is 96 wide and centred
    // exactly there.
    EXPECT_NEAR((left + right) / 2.0, 127.5, 1) << "yaw " << yaw;
    EXPECT_NEAR((bottom + top) / 2.0, 127.5, 1) << "yaw " << yaw;
  }
}

TEST_F(BillboardTest, PositionTurnsWithTheCamera) {
  // Position is applied after the camera's rotation, so (1, 0, 0) is one
  // unit to the right on screen whatever the heading.
  const double perUnit = PixelsPerUnit(5);
  for (float yaw : {0.0f, 90.0f, -60.0f}) {
    glClear(GL_COLOR_BUFFER_BIT);
    LookAtOrigin(camera, yaw, 5);
    TBillboard billboard;
    billboard.Texture = nullptr;
    billboard.Size = 0.25f;
    billboard.Color = MakeColor(1, 1, 1, 1);
    billboard.Position = MakeVector(1, 0, 0);
    billboard.BeginDraw();
    billboard.Draw(camera);
    // For a row only y matters, so the quad is found wherever it lies. Its centre is due near
    // 127.5 + 95.5 = 223 and its half edge is about 24 pixels, which keeps it inside the 256 pixel
    // window.
    const auto [left, right] = Run(0, 128, true);
    EXPECT_NEAR((left + right) / 2.0, 127.5 + perUnit, 1.5) << "yaw " << yaw;
  }
}

TEST_F(BillboardTest, TextureLiesWithItsFirstTexelAtTheLowerLeft) {
  // Red, green in the first row; blue, white in the second.
  const std::string path =
      WriteTGA("corners.tga", 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
  LookAtOrigin(camera, 0, 5);
  glEnable(GL_TEXTURE_2D);
  TBillboard billboard;
  ASSERT_TRUE(billboard.Texture->LoadFromFile(path));
  // Nothing is bound before the draw, so the binding checked below must come from the billboard
  // itself.
  glBindTexture(GL_TEXTURE_2D, 0);
  billboard.Size = 1.0f;
  billboard.Color = MakeColor(1, 1, 1, 1);
  billboard.BeginDraw();
  billboard.Draw(camera);

  // Additive blending (source alpha, one) with the texture left bound.
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(GetInteger(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(GetInteger(GL_BLEND_DST), GL_ONE);
  EXPECT_EQ(static_cast<uint32_t>(GetInteger(GL_TEXTURE_BINDING_2D)), billboard.Texture->GetID());

  // The edge is 2 units here, so half a unit from the centre is the middle of a texel: about 48
  // pixels, giving samples at 80 and 176. There neighbouring texels mix least if the texture is
  // filtered.
  const int quarter = static_cast<int>(std::lround(PixelsPerUnit(5) / 2));
  struct Corner {
    int x;
    int y;
    std::vector<uint8_t> rgb;
  };
  const Corner corners[] = {{128 - quarter, 128 - quarter, {255, 0, 0}},
                            {128 + quarter, 128 - quarter, {0, 255, 0}},
                            {128 - quarter, 128 + quarter, {0, 0, 255}},
                            {128 + quarter, 128 + quarter, {255, 255, 255}}};
  for (const Corner& c : corners) {
    const std::vector<uint8_t> pixel = ReadPixel(c.x, c.y);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pixel[i], c.rgb[i], 40) << c.x << "," << c.y << " channel " << i;
  }
}

TEST_F(BillboardTest, ColourModulatesAndUntexturedLeavesBlendingAlone) {
  LookAtOrigin(camera, 0, 5);
  TBillboard billboard;
  billboard.Texture = nullptr;
  billboard.Size = 0.5f;
  billboard.Color = MakeColor(1.0f, 0.5f, 0.0f, 0.5f);
  billboard.BeginDraw();
  billboard.Draw(camera);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  const std::vector<uint8_t> pixel = ReadPixel(128, 128);
  // Alpha is 0.5, so blending by source alpha over black would have halved red to about 128. Full
  // red shows the colour was written unblended, and green is 0.5 * 255 = 127.5, which may round
  // either way.
  EXPECT_EQ(pixel[0], 255);
  EXPECT_NEAR(pixel[1], 128, 1);
  EXPECT_EQ(pixel[2], 0);
}

TEST_F(BillboardTest, DrawRestoresTheMatrixBeginDrawSaved) {
  LookAtOrigin(camera, 30, 5);
  TMatrix before;
  glGetFloatv(GL_MODELVIEW_MATRIX, before.data());
  const GLint depth = GetInteger(GL_MODELVIEW_STACK_DEPTH);

  TBillboard billboard;
  billboard.Texture = nullptr;
  // An offset away from zero makes a matrix left unrestored differ from the saved one.
  billboard.Position = MakeVector(3, 4, 5);
  billboard.BeginDraw();
  EXPECT_EQ(GetInteger(GL_MODELVIEW_STACK_DEPTH), depth + 1);
  billboard.Draw(camera);
  EXPECT_EQ(GetInteger(GL_MODELVIEW_STACK_DEPTH), depth);
  TMatrix after;
  glGetFloatv(GL_MODELVIEW_MATRIX, after.data());
  EXPECT_EQ(after, before);

  // Without BeginDraw, Draw takes off a matrix it never saved.
  glPushMatrix();
  // The push just above stands in for BeginDraw's: Draw pops it, which brings the depth back to
  // its start without a stack underflow error.
  billboard.Draw(camera);
  EXPECT_EQ(GetInteger(GL_MODELVIEW_STACK_DEPTH), depth);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BillboardTest, OwnTextureIsReleasedAndASharedOneIsNot) {
  const std::string path = WriteTGA("one.tga", 1, 1, {255, 255, 255, 255});
  TTexture shared;
  ASSERT_TRUE(shared.LoadFromFile(path));
  GLuint own = 0;
  {
    // Both billboards end with this block, so the checks after it see what their destructors did.
    // The owner's texture name is copied out first because the owner is gone by then.
    TBillboard owner;
    ASSERT_TRUE(owner.Texture->LoadFromFile(path));
    own = owner.Texture->GetID();
    TBillboard borrower(shared);
    EXPECT_EQ(borrower.Texture, &shared);
  }
  EXPECT_FALSE(glIsTexture(own));
  EXPECT_TRUE(glIsTexture(shared.GetID()));
}

}  // namespace
}  // namespace halvane::test
