#include "effects/GLBillboard.h"

#include <GL/gl.h>

#include "scene/Camera.h"

namespace halvane {

TBillboard::TBillboard() : ownTexture_(std::make_unique<TTexture>()) {
  Texture = ownTexture_.get();
}

TBillboard::TBillboard(TTexture& shared) : Texture(&shared) {}

void TBillboard::Draw(TCamera& Camera) {
  TMatrix rotation;
  Camera.GetRotationMatrix(rotation);
  glMultMatrixf(rotation.data());
  glTranslatef(Position.x, Position.y, Position.z);
  if (Texture) {
    TTexture::AdditiveBlend();
    Texture->Bind();
  }
  glColor4f(Color.r, Color.g, Color.b, Color.a);
  const float s = Size;
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(-s, -s, 0);
  glTexCoord2f(1, 0);
  glVertex3f(s, -s, 0);
  glTexCoord2f(1, 1);
  glVertex3f(s, s, 0);
  glTexCoord2f(0, 1);
  glVertex3f(-s, s, 0);
  glEnd();
  glPopMatrix();
}

}  // namespace halvane
