#include "scene/Camera.h"

#include <GL/gl.h>

#include <cmath>

namespace halvane {

namespace {

// The movement's degree-to-radian factor is 3.1412 / 180, not pi / 180:
// a step to the side drifts a little backwards, and that is how the camera
// has always moved.
constexpr long double kMoveDegToRad = 3.1412L / 180.0L;

}  // namespace

void TCamera::Apply() {
  ViewVolume.Apply();
}

void TCamera::UpdateFrustum() {
  glGetFloatv(GL_PROJECTION_MATRIX, ProjectionMatrix.data());
  glGetFloatv(GL_MODELVIEW_MATRIX, ModelViewMatrix.data());
  MultiplyMatrix(ModelViewMatrix, ProjectionMatrix, ClipMatrix);

  const TMatrix& c = ClipMatrix;
  // Row 3 of the clip matrix plus or minus row 0 (x), 1 (y) or 2 (z).
  struct Row {
    int row;
    float sign;
  };
  static constexpr Row rows[6] = {{0, -1.0f}, {0, 1.0f}, {1, 1.0f}, {1, -1.0f}, {2, -1.0f}, {2, 1.0f}};
  for (int p = 0; p < 6; ++p) {
    const int r = rows[p].row;
    const float s = rows[p].sign;
    const float a = c[3] + s * c[r];
    const float b = c[7] + s * c[4 + r];
    const float cc = c[11] + s * c[8 + r];
    const float d = c[15] + s * c[12 + r];
    const double length = CheckedLength(a, b, cc);
    Frustum[p] = TPlane{static_cast<float>(a / length), static_cast<float>(b / length),
                        static_cast<float>(cc / length), static_cast<float>(d / length)};
  }
}

void TFirstPersonCamera::Apply() {
  TCamera::Apply();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(-Roll, 0, 0, 1);
  glRotatef(-Pitch, 1, 0, 0);
  glRotatef(-Yaw, 0, 1, 0);
  glTranslatef(-Position.x, -Position.y, -Position.z);
}

void TFirstPersonCamera::GetRotationMatrix(TMatrix& M) {
  // The rotation is built on the model-view stack; a caller in another
  // matrix mode gets the same matrix and keeps its mode.
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  if (mode != GL_MODELVIEW) glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glRotatef(Roll, 0, 0, 1);
  glRotatef(Pitch, 1, 0, 0);
  glRotatef(Yaw, 0, 1, 0);
  glGetFloatv(GL_MODELVIEW_MATRIX, ModelViewMatrix.data());
  M = ModelViewMatrix;
  glPopMatrix();
  if (mode != GL_MODELVIEW) glMatrixMode(static_cast<GLenum>(mode));
}

void TFirstPersonCamera::Move(long double angle, float Speed) {
  Position.x = static_cast<float>(Position.x - std::sin(angle) * 2 * Speed);
  Position.z = static_cast<float>(Position.z - std::cos(angle) * 2 * Speed);
}

void TFirstPersonCamera::MoveForward(float Speed) {
  Move(Yaw * kMoveDegToRad, Speed);
}

void TFirstPersonCamera::StrafeLeft(float Speed) {
  Move(static_cast<float>(Yaw + 90.0f) * kMoveDegToRad, Speed);
}

void TFirstPersonCamera::StrafeRight(float Speed) {
  Move(static_cast<float>(Yaw - 90.0f) * kMoveDegToRad, Speed);
}

}  // namespace halvane
