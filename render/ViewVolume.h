// TViewVolume: a camera's perspective projection and viewport, loaded into
// GL by Apply. Every camera owns one; the main window sets its viewport size
// and far distance at start-up.
#pragma once

#include <cstdint>

namespace halvane {

class TViewVolume {
 public:
  // glMatrixMode(GL_PROJECTION), identity, gluPerspective with the aspect
  // ViewportWidth / ViewportHeight rounded to a single, then glViewport.
  // Leaves the matrix mode at GL_PROJECTION. A height of 0 passes an
  // infinite or NaN aspect on to GL.
  void Apply() const;

  double FieldOfView = 30.0;  // vertical, degrees
  double NearClip = 1.0;
  double FarClip = 100.0;
  int32_t ViewportX = 0;  // window pixels from the left
  int32_t ViewportY = 0;  // window pixels from the bottom
  int32_t ViewportWidth = 0;
  int32_t ViewportHeight = 0;
};

}  // namespace halvane
