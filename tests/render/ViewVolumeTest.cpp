/*
 * Checks the values a fresh TViewVolume holds and the GL state its Apply leaves behind. The Apply
 * tests fill in fields, call Apply, then read the viewport and, in two of them, the projection
 * matrix back from GL to compare with figures worked out by hand. Apply changes shared GL state,
 * so the draw state is reset after each test.
 */
#include "render/ViewVolume.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

class ViewVolumeTest : public GLTest {
 protected:
  void TearDown() override { ResetDrawState(); }

  // The result is column-major, as GL stores it, so m[14] is the third row of the fourth column.
  static std::array<float, 16> Projection() {
    std::array<float, 16> m;
    glGetFloatv(GL_PROJECTION_MATRIX, m.data());
    return m;
  }
};

TEST_F(ViewVolumeTest, NewVolumeDefaults) {
  const TViewVolume volume;
  EXPECT_EQ(volume.FieldOfView, 30.0);
  EXPECT_EQ(volume.NearClip, 1.0);
  EXPECT_EQ(volume.FarClip, 100.0);
  EXPECT_EQ(volume.ViewportX, 0);
  EXPECT_EQ(volume.ViewportY, 0);
  EXPECT_EQ(volume.ViewportWidth, 0);
  EXPECT_EQ(volume.ViewportHeight, 0);
}

TEST_F(ViewVolumeTest, ApplyLoadsThePerspectiveAndTheViewport) {
  glMatrixMode(GL_MODELVIEW);
  glMatrixMode(GL_PROJECTION);
  glTranslatef(5, 5, 5);  // Apply starts from the identity, not from this
  glMatrixMode(GL_MODELVIEW);

  TViewVolume volume;
  volume.ViewportWidth = 640;
  volume.ViewportHeight = 480;
  volume.Apply();

  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  // Apply leaves the projection stack current, so a caller must select model-view again before
  // placing objects.
  EXPECT_EQ(mode, GL_PROJECTION);
  std::array<GLint, 4> viewport{};
  glGetIntegerv(GL_VIEWPORT, viewport.data());
  EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, 640, 480}));

  const double aspect = 1.3333334f;  // 640 / 480 as a single
  // Half of the default 30 degrees: f is cot(15 degrees), about 3.732, expected in m[5], while
  // m[0] is f / aspect, about 2.799.
  const double f = 1.0 / std::tan(15.0 * std::numbers::pi / 180.0);
  const std::array<float, 16> m = Projection();
  const double expected[16] = {f / aspect,    0, 0, 0, 0, f, 0, 0, 0, 0, -101.0 / 99.0, -1, 0, 0,
                               -200.0 / 99.0, 0};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-6) << i;
}

TEST_F(ViewVolumeTest, ApplyTakesTheFieldsAsTheyStandAtTheCall) {
  TViewVolume volume;
  volume.FieldOfView = 90.0;
  volume.NearClip = 0.5;
  volume.FarClip = 50.0;
  volume.ViewportX = 10;
  volume.ViewportY = 20;
  volume.ViewportWidth = 200;
  volume.ViewportHeight = 100;
  volume.Apply();

  std::array<GLint, 4> viewport{};
  glGetIntegerv(GL_VIEWPORT, viewport.data());
  EXPECT_EQ(viewport, (std::array<GLint, 4>{10, 20, 200, 100}));
  const std::array<float, 16> m = Projection();
  EXPECT_NEAR(m[0], 0.5, 1e-6);  // cot(45 degrees) / aspect 2
  EXPECT_NEAR(m[5], 1.0, 1e-6);
  // This is -(far + near) / (far - near) with 50 and 0.5; m[14] is -2 * far * near over the same
  // 49.5.
  EXPECT_NEAR(m[10], -50.5 / 49.5, 1e-6);
  EXPECT_NEAR(m[14], -50.0 / 49.5, 1e-6);
}

// The height keeps its default 0, so width / height has no finite value; only the viewport is
// checked here, not the projection.
TEST_F(ViewVolumeTest, ZeroHeightDoesNotStopApply) {
  TViewVolume volume;
  volume.ViewportWidth = 640;
  EXPECT_NO_FATAL_FAILURE(volume.Apply());
  std::array<GLint, 4> viewport{};
  glGetIntegerv(GL_VIEWPORT, viewport.data());
  EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, 640, 0}));
}

}  // namespace
}  // namespace halvane::test
