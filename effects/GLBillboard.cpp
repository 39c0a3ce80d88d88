/*
 * Produces a camera-facing square in two ways: Draw sends it straight to GL, while GetCorners
 * computes the same corners on the CPU so that many squares can share one draw. Both walk kQuad
 * and turn the corner after adding Position, so a change to one must be matched in the other.
 */
#include "effects/GLBillboard.h"

#include <GL/gl.h>

#include "scene/Camera.h"

namespace halvane {

namespace {

// The quad's corners in drawing order: texture coordinate, then the
// corner's offset from the centre in units of Size.
struct TQuadCorner {
  float s, t, dx, dy;
};
constexpr TQuadCorner kQuad[4] = {{0, 0, -1, -1}, {1, 0, 1, -1}, {1, 1, 1, 1}, {0, 1, -1, 1}};

}  // namespace

TBillboard::TBillboard() : ownTexture_(std::make_unique<TTexture>()) {
  Texture = ownTexture_.get();
}

TBillboard::TBillboard(TTexture& shared) : Texture(&shared) {}

void TBillboard::Draw(TCamera& Camera) {
  TMatrix rotation;
  Camera.GetRotationMatrix(rotation);
  glMultMatrixf(rotation.data());
  // GL applies the later call to the vertices first: Position is added, then the camera's matrix
  // turns the sum.
  glTranslatef(Position.x, Position.y, Position.z);
  if (Texture) {
    TTexture::AdditiveBlend();
    Texture->Bind();
  }
  glColor4f(Color.r, Color.g, Color.b, Color.a);
  glBegin(GL_QUADS);
  for (const TQuadCorner& c : kQuad) {
    glTexCoord2f(c.s, c.t);
    glVertex3f(c.dx * Size, c.dy * Size, 0);
  }
  glEnd();
  glPopMatrix();
}

void TBillboard::GetCorners(const TMatrix& BillboardMatrix, std::span<TBillboardCorner, 4> Corners) const {
  const TMatrix& m = BillboardMatrix;  // column-major, as GL takes it
  for (size_t i = 0; i < 4; ++i) {
    const TQuadCorner& c = kQuad[i];
    // With Position (5, 0, 0) and Size 0.5, corner 0 is (4.5, -0.5, 0) before the matrix.
    const float x = Position.x + c.dx * Size;
    const float y = Position.y + c.dy * Size;
    const float z = Position.z;
    Corners[i] = {c.s,
                  c.t,
                  Color.r,
                  Color.g,
                  Color.b,
                  Color.a,
                  m[0] * x + m[4] * y + m[8] * z + m[12],
                  m[1] * x + m[5] * y + m[9] * z + m[13],
                  m[2] * x + m[6] * y + m[10] * z + m[14],
                  m[3] * x + m[7] * y + m[11] * z + m[15]};
  }
}

}  // namespace halvane
