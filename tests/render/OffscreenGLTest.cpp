/*
 * Clears the colour buffer to red, reads one pixel back to check its bytes, then restores GL's
 * default clear colour.
 */
#include <GL/gl.h>

#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

using OffscreenGLTest = GLTest;

TEST_F(OffscreenGLTest, ClearedColourReadsBack) {
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  auto pixel = ReadPixel(10, 10);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(pixel[2], 0);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace
}  // namespace halvane::test
