/*
 * Replaces GL's projection matrix and viewport with the values of this object, so the intended
 * context must be current when Apply runs.
 */
#include "render/ViewVolume.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace halvane {

void TViewVolume::Apply() const {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const float aspect =
      static_cast<float>(static_cast<long double>(ViewportWidth) / static_cast<long double>(ViewportHeight));
  gluPerspective(FieldOfView, aspect, NearClip, FarClip);
  glViewport(ViewportX, ViewportY, ViewportWidth, ViewportHeight);
}

}  // namespace halvane
