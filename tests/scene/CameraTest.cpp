/*
 * Tests the camera against real GL matrices: the view transform, the clipping planes, the rotation
 * matrix and first-person movement. Apply loads the projection and model-view from the camera's
 * fields; UpdateFrustum then derives the planes from the matrices GL holds, so it has to follow
 * Apply for the planes to match the camera. Plane normals point into the volume and have unit
 * length. The movement tests work on the camera's fields alone and use no GL fixture.
 */
#include "scene/Camera.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

// With a unit normal this is the signed distance in world units: positive on the inner side,
// negative outside.
float Distance(const TPlane& p, float x, float y, float z) {
  return p.a * x + p.b * y + p.c * z + p.d;
}

class CameraTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    // A new volume has a viewport of 0 by 0, so a size is set here to give a proper 4:3 aspect.
    camera.ViewVolume.ViewportWidth = 640;
    camera.ViewVolume.ViewportHeight = 480;
  }
  void TearDown() override { ResetDrawState(); }

  // Eye-space coordinates of a world point under the current model-view.
  static std::array<float, 3> Eye(float x, float y, float z) {
    TMatrix m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
  }

  TFirstPersonCamera camera;
};

TEST_F(CameraTest, PlanesOfTheDefaultVolumeAtTheOrigin) {
  camera.Apply();
  camera.UpdateFrustum();

  const TPlane& nearPlane = camera.Frustum[fpNear];
  const TPlane& farPlane = camera.Frustum[fpFar];
  EXPECT_NEAR(nearPlane.a, 0, 1e-6);
  EXPECT_NEAR(nearPlane.b, 0, 1e-6);
  // The near plane reads -z - 1 = 0: a point at z = -50 gives 49, the eye at z = 0 gives -1. The
  // far plane below is z + 100 = 0.
  EXPECT_NEAR(nearPlane.c, -1, 1e-6);
  EXPECT_NEAR(nearPlane.d, -1, 1e-5);
  EXPECT_NEAR(farPlane.a, 0, 1e-6);
  EXPECT_NEAR(farPlane.b, 0, 1e-6);
  EXPECT_NEAR(farPlane.c, 1, 1e-6);
  EXPECT_NEAR(farPlane.d, 100, 1e-3);

  for (int p = 0; p < 6; ++p) {
    const TPlane& plane = camera.Frustum[p];
    EXPECT_NEAR(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c, 1.0f, 1e-6) << p;
    EXPECT_GT(Distance(plane, 0, 0, -50), 0) << p;
  }
  // Each side plane has the point just outside it on its outer side.
  const float halfHeight = 50 * std::tan(15.0 * std::numbers::pi / 180.0);
  // At depth 50 half the height is about 13.4, and the 4:3 aspect makes half the width about 17.9;
  // the side probes lie one unit beyond.
  const float halfWidth = halfHeight * 640.0f / 480.0f;
  EXPECT_LT(Distance(camera.Frustum[fpRight], halfWidth + 1, 0, -50), 0);
  EXPECT_LT(Distance(camera.Frustum[fpLeft], -halfWidth - 1, 0, -50), 0);
  EXPECT_LT(Distance(camera.Frustum[fpBottom], 0, -halfHeight - 1, -50), 0);
  EXPECT_LT(Distance(camera.Frustum[fpTop], 0, halfHeight + 1, -50), 0);
  EXPECT_LT(Distance(camera.Frustum[fpFar], 0, 0, -101), 0);
  EXPECT_LT(Distance(camera.Frustum[fpNear], 0, 0, -0.5f), 0);
}

TEST_F(CameraTest, PlanesAreInWorldSpaceOfTheCamerasTransform) {
  camera.Position = MakeVector(10, 2, 5);
  camera.Yaw = 90;  // looking towards -x
  camera.Apply();
  camera.UpdateFrustum();

  // A point sphere 30 units ahead gives 2; so does the last sphere, whose centre is about 28 units
  // outside the right plane but whose radius is 40.
  EXPECT_EQ(SphereInFrustum(TSphere{MakeVector(-20, 2, 5), 0}, camera.Frustum), 2);
  EXPECT_EQ(SphereInFrustum(TSphere{MakeVector(30, 2, 5), 0}, camera.Frustum), 0);     // behind
  EXPECT_EQ(SphereInFrustum(TSphere{MakeVector(10, 2, -25), 0}, camera.Frustum), 0);   // to the right
  EXPECT_EQ(SphereInFrustum(TSphere{MakeVector(10, 2, -25), 40}, camera.Frustum), 2);  // reaching in
}

TEST_F(CameraTest, AZeroNormalRaisesAndKeepsThatPlaneAndTheLaterOnes) {
  camera.Apply();
  camera.UpdateFrustum();
  const std::array<TPlane, 6> before = camera.Frustum;

  // A projection that keeps only z: the right and left planes come out
  // fine, the bottom plane has no normal.
  const std::array<float, 16> onlyZ = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Loaded straight into GL, without Apply. The diagonal is 1, 0, 1, 1, so y drops out: right and
  // left come from w - x and w + x, while w + y leaves the bottom plane the normal (0, 0, 0).
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(onlyZ.data());
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  try {
    camera.UpdateFrustum();
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Zero length vector");
  }
  // These two were computed before the exception and already hold the new projection's planes, so
  // after a throw the array mixes new and old ones.
  EXPECT_EQ(camera.Frustum[fpRight].a, -1.0f);
  EXPECT_EQ(camera.Frustum[fpLeft].a, 1.0f);
  for (int p = fpBottom; p <= fpNear; ++p) {
    EXPECT_EQ(camera.Frustum[p].c, before[p].c) << p;
    EXPECT_EQ(camera.Frustum[p].d, before[p].d) << p;
  }
}

TEST_F(CameraTest, ApplyLoadsTheViewTransform) {
  camera.Position = MakeVector(1, 2, 3);
  camera.Yaw = 90;
  camera.Apply();
  EXPECT_EQ(GetInteger(GL_MATRIX_MODE), GL_MODELVIEW);
  std::array<float, 3> eye = Eye(-4, 2, 3);  // 5 units ahead
  EXPECT_NEAR(eye[0], 0, 1e-5);
  EXPECT_NEAR(eye[1], 0, 1e-5);
  EXPECT_NEAR(eye[2], -5, 1e-5);

  // Looking up by 30 degrees lowers what lies straight ahead.
  camera.Yaw = 0;
  camera.Pitch = 30;
  camera.Apply();
  // The point is ten units straight ahead of the unpitched camera, so it appears 10 * sin(30
  // degrees) = 5 below the view axis.
  eye = Eye(1, 2, -7);
  EXPECT_LT(eye[1], -4.9f);

  // Beyond 90 degrees the view flips: at 180 the camera looks along +z upside down.
  camera.Pitch = 180;
  camera.Apply();
  // The offset from the camera is (0, 1, 10); the half turn about x negates y and z, giving (0,
  // -1, -10).
  eye = Eye(1, 3, 13);
  EXPECT_NEAR(eye[0], 0, 1e-5);
  EXPECT_NEAR(eye[1], -1, 1e-5);
  EXPECT_NEAR(eye[2], -10, 1e-5);
}

TEST_F(CameraTest, RotationMatrixLeavesTheStacksAsTheyWere) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(1, 2, 3);
  TMatrix before;
  glGetFloatv(GL_MODELVIEW_MATRIX, before.data());
  const GLint modelViewDepth = GetInteger(GL_MODELVIEW_STACK_DEPTH);
  const GLint projectionDepth = GetInteger(GL_PROJECTION_STACK_DEPTH);

  TMatrix m;
  m.fill(9);
  camera.GetRotationMatrix(m);
  TMatrix identity;
  IdentityMatrix(identity);
  EXPECT_EQ(m, identity);
  // The call also stores its result in the camera's own ModelViewMatrix field.
  EXPECT_EQ(camera.ModelViewMatrix, identity);

  TMatrix after;
  glGetFloatv(GL_MODELVIEW_MATRIX, after.data());
  EXPECT_EQ(after, before);
  EXPECT_EQ(GetInteger(GL_MODELVIEW_STACK_DEPTH), modelViewDepth);

  // From the projection mode: the same rotation, the mode kept.
  camera.Yaw = 40;
  glMatrixMode(GL_MODELVIEW);
  camera.GetRotationMatrix(m);
  glMatrixMode(GL_PROJECTION);
  TMatrix fromProjection;
  camera.GetRotationMatrix(fromProjection);
  EXPECT_EQ(GetInteger(GL_MATRIX_MODE), GL_PROJECTION);
  EXPECT_EQ(GetInteger(GL_PROJECTION_STACK_DEPTH), projectionDepth);
  // Yaw is 40 by now, so this compares real rotations rather than two identities.
  EXPECT_EQ(fromProjection, m);
  glMatrixMode(GL_MODELVIEW);
  glGetFloatv(GL_MODELVIEW_MATRIX, after.data());
  EXPECT_EQ(after, before);
}

TEST_F(CameraTest, RotationMatrixUndoesTheTurnOfTheView) {
  // What billboards rely on: the view times the rotation turns nothing back.
  for (float yaw : {0.0f, 35.0f, -120.0f}) {
    camera.Yaw = yaw;
    camera.Position = MakeVector(3, 1, -2);
    camera.Apply();
    TMatrix rotation;
    camera.GetRotationMatrix(rotation);
    // Apply leaves the model-view mode current, so this multiplies onto the view matrix.
    glMultMatrixf(rotation.data());
    TMatrix m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    // Only the 3x3 rotation part is compared; the camera's position remains in the translation
    // column.
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) EXPECT_NEAR(m[4 * c + r], c == r ? 1 : 0, 1e-6) << yaw;
  }
}

TEST(FirstPersonCameraTest, MovesInTheHorizontalPlane) {
  struct Case {
    const char* name;
    float yaw;
    float pitch;
    void (TFirstPersonCamera::*move)(float);
    float speed;
    float dx;
    float dz;
    float tolerance;
  };
  // A step covers twice the speed: 0.1 moves 0.2 units. Pitch does not shorten it, as the case
  // looking up shows.
  const Case cases[] = {
      {"forward", 0, 0, &TFirstPersonCamera::MoveForward, 0.1f, 0, -0.2f, 0},
      {"backward", 0, 0, &TFirstPersonCamera::MoveForward, -0.1f, 0, 0.2f, 0},
      {"forward looking up", 0, 60, &TFirstPersonCamera::MoveForward, 0.1f, 0, -0.2f, 0},
      // 90 x 3.1412 / 180 falls short of a right angle: the cosine is about
      // 0.000196, so a step to the side drifts 0.0000393 backwards.
      {"left", 0, 0, &TFirstPersonCamera::StrafeLeft, 0.1f, -0.19999999f, -0.0000393f, 2e-7f},
      {"right", 0, 0, &TFirstPersonCamera::StrafeRight, 0.1f, 0.19999999f, -0.0000393f, 2e-7f},
      {"forward after turning left", 90, 0, &TFirstPersonCamera::MoveForward, 0.1f, -0.19999999f, -0.0000393f,
       2e-7f},
  };
  for (const Case& c : cases) {
    TFirstPersonCamera camera;
    camera.Position = MakeVector(0, 2, 0);
    camera.ChangeYaw(c.yaw);
    camera.ChangePitch(c.pitch);
    (camera.*c.move)(c.speed);
    EXPECT_NEAR(camera.Position.x, c.dx, c.tolerance) << c.name;
    EXPECT_EQ(camera.Position.y, 2.0f) << c.name;
    EXPECT_NEAR(camera.Position.z, c.dz, c.tolerance) << c.name;
  }
}

TEST(FirstPersonCameraTest, AnglesAreNeitherClampedNorWrapped) {
  TFirstPersonCamera camera;
  camera.ChangePitch(100);
  camera.ChangePitch(100);
  camera.ChangeYaw(-400);
  // 100 + 100 stays 200 instead of stopping at 90 or wrapping to -160.
  EXPECT_EQ(camera.Pitch, 200.0f);
  EXPECT_EQ(camera.Yaw, -400.0f);
  EXPECT_EQ(camera.Roll, 0.0f);
}

}  // namespace
}  // namespace halvane::test
