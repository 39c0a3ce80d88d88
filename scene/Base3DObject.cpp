/*
 * Limits how often scene objects update and brackets their drawing with a push and pop of the GL
 * matrix. Each BeginDraw needs its EndDraw, or the object's transform carries over to whatever is
 * drawn next.
 */
#include "scene/Base3DObject.h"

#include <GL/gl.h>

namespace halvane {

bool TBaseObject::Update(uint32_t Time) {
  if (!Active) return false;
  if (Time - LastUpdate < UpdateInterval) return false;
  LastUpdate = Time;
  return true;
}

void TBaseObject::BeginDraw() {
  glPushMatrix();
}

void TBaseObject::EndDraw() {
  glPopMatrix();
}

void T3DObject::GetMatrix(TMatrix& M) const {
  TMatrix t;
  IdentityMatrix(t);
  t[3] = Position.x;
  t[7] = Position.y;
  t[11] = Position.z;

  TMatrix r;
  IdentityMatrix(r);
  r[0] = AxisX.x;
  r[4] = AxisX.y;
  r[8] = AxisX.z;
  r[1] = AxisY.x;
  r[5] = AxisY.y;
  r[9] = AxisY.z;
  r[2] = AxisZ.x;
  r[6] = AxisZ.y;
  r[10] = AxisZ.z;

  // With Position (1, 0, 0) and AxisX (0, 1, 0), the local origin lands at (0, 1, 0).
  MultiplyMatrix(r, t, M);
}

void T3DObject::ApplyMatrix() const {
  TMatrix m;
  GetMatrix(m);
  // GetMatrix reads rows where GL reads columns.
  TMatrix gl;
  TransposeMatrix(m, gl);
  glMultMatrixf(gl.data());
}

void T3DObject::BeginDraw() {
  glPushMatrix();
  ApplyMatrix();
}

}  // namespace halvane
