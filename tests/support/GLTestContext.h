// Test support: a real offscreen GL context (Mesa llvmpipe) shared by the GL
// tests of one executable, and the paths of test data.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/OffscreenGL.h"

namespace halvane::test {

// A fixture whose tests run with a current GL context of 256 x 256 pixels.
// The context is made once per test suite; each test starts from the
// context's state as the previous test left it, so tests restore what they
// change or set what they rely on.
class GLTest : public ::testing::Test {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

 protected:
  void SetUp() override;
  static TOffscreenGL* Context();

  // Reads the colour of one pixel of the back buffer (x, y from the bottom
  // left) as R, G, B, A bytes.
  static std::vector<uint8_t> ReadPixel(int x, int y);
  // Reads width x height pixels starting at (x, y) as RGBA rows, bottom first.
  static std::vector<uint8_t> ReadPixels(int x, int y, int width, int height);
  // One integer of GL state (glGetIntegerv).
  static int GetInteger(unsigned name);
  // Puts back what the drawing tests change: blending, depth test and
  // texturing off (depth function GL_LESS), no texture bound, identity
  // projection and model-view matrices, model-view the current matrix.
  static void ResetDrawState();
};

// The folder of real-world fixtures (models and images from public projects),
// or an empty string when this checkout has none. Tests that need it call
// HALVANE_REQUIRE_FIXTURES() first.
std::string FixturesDir();
// The repository's own root folder (where Data/ is).
std::string SourceDir();
// A fresh empty folder for one test's files, removed at exit.
std::string TempDir();

#define HALVANE_REQUIRE_FIXTURES()                                                       \
  do {                                                                                   \
    if (::halvane::test::FixturesDir().empty())                                          \
      GTEST_SKIP() << "the shared fixtures folder is absent in this checkout; skipping"; \
  } while (0)

}  // namespace halvane::test
