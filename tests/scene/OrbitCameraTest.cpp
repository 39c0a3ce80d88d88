/*
 * Drives an orbit control with drags, wheel steps and pans, and checks where its pivot, the point
 * a set distance straight ahead of the camera, ends up. The movement tests take the pivot first,
 * move the camera, then compare against that same world point. The control remembers the distance,
 * while position and angles live in the camera passed to each call.
 */
#include "scene/OrbitCamera.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

// Checked against the matrices the camera really sets: where a world point
// lands in eye space and in pixels of a 640 x 480 view.
class OrbitCameraTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    camera.ViewVolume.ViewportWidth = 640;
    camera.ViewVolume.ViewportHeight = 480;
    camera.Position = MakeVector(3, 1, 10);
    // With no pitch or yaw the camera looks down -z, so from (3, 1, 10) the pivot is (3, 1, 2).
    orbit.SetPivotDistance(8);
  }
  void TearDown() override { ResetDrawState(); }

  // Applies the camera first so that the matrix read back is current. OpenGL stores matrices by
  // column, so one row is elements 0, 4, 8 and 12. Points ahead get a negative z.
  std::array<double, 3> Eye(const TVector& p) {
    camera.Apply();
    TMatrix m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }

  // Window x and y (from the bottom left) of a world point.
  std::array<double, 2> Pixel(const TVector& p) {
    // Must come before the projection is read, since Eye is what applies the camera.
    const auto e = Eye(p);
    TMatrix m;
    glGetFloatv(GL_PROJECTION_MATRIX, m.data());
    const double x = m[0] * e[0] + m[4] * e[1] + m[8] * e[2] + m[12];
    const double y = m[1] * e[0] + m[5] * e[1] + m[9] * e[2] + m[13];
    const double w = m[3] * e[0] + m[7] * e[1] + m[11] * e[2] + m[15];
    // Dividing by w gives -1 to 1 across the view, so a point straight ahead lands at (320, 240).
    return {(x / w + 1) / 2 * 640, (y / w + 1) / 2 * 480};
  }

  void ExpectPivotStraightAhead(const TVector& pivot, double distance) {
    const auto e = Eye(pivot);
    EXPECT_NEAR(e[0], 0, 1e-4);
    EXPECT_NEAR(e[1], 0, 1e-4);
    EXPECT_NEAR(e[2], -distance, 1e-4);
  }

  TFirstPersonCamera camera;
  TOrbitControl orbit;
};

TEST_F(OrbitCameraTest, DragsTurnAboutThePivotKeepingItAheadAtItsDistance) {
  struct Case {
    float pitch, yaw, dx, dy;
  };
  // A pixel turns half a degree, so the last drag asks for a pitch of -500 and exercises the
  // limit.
  const Case cases[] = {
      {0, 0, 12, 0}, {0, 0, 0, -30}, {-20, 45, -100, 40}, {10, 170, 30, 25}, {0, 0, 0, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " yaw " << c.yaw << " drag " << c.dx << ","
                                    << c.dy);
    camera.Position = MakeVector(3, 1, 10);
    camera.Pitch = c.pitch;
    camera.Yaw = c.yaw;
    // Kept from before the drag: a pivot computed afterwards would lie ahead of the camera even if
    // the orbit had drifted.
    const TVector pivot = orbit.Pivot(camera);
    ExpectPivotStraightAhead(pivot, 8);
    orbit.Orbit(camera, c.dx, c.dy);
    ExpectPivotStraightAhead(pivot, 8);
    EXPECT_LE(std::fabs(camera.Pitch), TOrbitControl::kPitchLimit);
  }
}

TEST_F(OrbitCameraTest, DraggingRightShowsTheLeftSideAndDraggingDownTheTop) {
  const TVector pivot = orbit.Pivot(camera);
  orbit.Orbit(camera, 12, 0);
  EXPECT_FLOAT_EQ(camera.Yaw, -6);
  EXPECT_LT(camera.Position.x, pivot.x);  // from the left of where it looked down -z
  orbit.Orbit(camera, -12, 20);
  EXPECT_NEAR(camera.Yaw, 0, 1e-5);
  EXPECT_FLOAT_EQ(camera.Pitch, -10);     // looking down on it
  EXPECT_GT(camera.Position.y, pivot.y);  // from above
}

TEST_F(OrbitCameraTest, WheelStepsApproachThePivotAndComeBack) {
  camera.Yaw = 30;
  camera.Pitch = -15;
  const TVector pivot = orbit.Pivot(camera);
  orbit.Zoom(camera, 2);
  // Each step in multiplies the distance by 0.9, so two take 8 to 6.48 and two steps out restore
  // it.
  EXPECT_NEAR(orbit.PivotDistance(), 8 * 0.81, 1e-9);
  ExpectPivotStraightAhead(pivot, 8 * 0.81);
  orbit.Zoom(camera, -2);
  ExpectPivotStraightAhead(pivot, 8);
  EXPECT_EQ(camera.Yaw, 30);
  EXPECT_EQ(camera.Pitch, -15);
}

TEST_F(OrbitCameraTest, PanningMovesWhatIsAtThePivotWithThePointer) {
  for (const float yaw : {0.0f, 60.0f, -135.0f}) {
    SCOPED_TRACE(yaw);
    camera.Position = MakeVector(3, 1, 10);
    camera.Yaw = yaw;
    camera.Pitch = 25;
    const TVector pivot = orbit.Pivot(camera);
    const auto before = Pixel(pivot);
    orbit.Pan(camera, 40, 25, 480);  // 40 right, 25 down
    const auto after = Pixel(pivot);
    EXPECT_NEAR(after[0] - before[0], 40, 0.05);
    EXPECT_NEAR(after[1] - before[1], -25, 0.05);  // window y grows upward
    EXPECT_EQ(camera.Yaw, yaw);
    // The pan shifts the pivot to a new world point but leaves its distance at 8.
    EXPECT_NEAR(Eye(orbit.Pivot(camera))[2], -8, 1e-4);
  }
}

TEST_F(OrbitCameraTest, APivotDistanceThatIsNoDistanceIsRefused) {
  // NaN fails every ordered comparison, so it needs its own case beside zero and the negative.
  for (const double bad : {0.0, -1.0, double(INFINITY), double(NAN)}) {
    orbit.SetPivotDistance(bad);
    EXPECT_EQ(orbit.PivotDistance(), 8) << bad;
  }
}

}  // namespace
}  // namespace halvane::test
