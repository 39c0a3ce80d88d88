// The screenshot writer behind --screenshot and the Screenshot command: the
// back buffer's pixels top row first, the GL state as it was, and the
// message for a file that cannot be made.
#include "app/Screenshot.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "tests/app/PngPixels.h"
#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

class ScreenshotTest : public GLTest {};

TEST_F(ScreenshotTest, WritesTheBackBufferTopRowFirstAndLeavesThePackStateAlone) {
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 256, 16);  // GL's bottom rows
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  glPixelStorei(GL_PACK_ALIGNMENT, 8);
  const int readBuffer = GetInteger(GL_READ_BUFFER);

  const std::string fileName = TempDir() + "/shot.png";
  std::string error;
  ASSERT_TRUE(SaveScreenshot(fileName, 256, 256, &error)) << error;
  EXPECT_EQ(GetInteger(GL_PACK_ALIGNMENT), 8);
  EXPECT_EQ(GetInteger(GL_READ_BUFFER), readBuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);

  int width = 0, height = 0;
  const std::vector<uint8_t> pixels = ReadPng(fileName, width, height);
  ASSERT_EQ(width, 256);
  ASSERT_EQ(height, 256);
  const auto pixel = [&](int x, int y) {
    const size_t at = (static_cast<size_t>(y) * width + x) * 3;
    return std::vector<uint8_t>(pixels.begin() + at, pixels.begin() + at + 3);
  };
  EXPECT_EQ(pixel(10, 0), (std::vector<uint8_t>{0, 0, 255}));
  EXPECT_EQ(pixel(10, 255), (std::vector<uint8_t>{255, 0, 0}));
}

TEST_F(ScreenshotTest, AFileThatCannotBeMadeGivesTheStringListsMessage) {
  const std::string fileName = TempDir() + "/no-such-folder/shot.png";
  std::string error;
  EXPECT_FALSE(SaveScreenshot(fileName, 16, 16, &error));
  EXPECT_EQ(error, "Cannot create file " + fileName);
}

// A FIFO would hold the program until something reads it; a folder cannot be written.
TEST_F(ScreenshotTest, OnlyANewNameOrARegularFileIsWritten) {
  const std::string dir = TempDir();
  const std::string fifo = dir + "/fifo.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& fileName : {fifo, dir}) {
    std::string error;
    EXPECT_FALSE(SaveScreenshot(fileName, 16, 16, &error));
    EXPECT_EQ(error, "Cannot create file " + fileName + ": not a regular file");
  }
}

}  // namespace
}  // namespace halvane::test
