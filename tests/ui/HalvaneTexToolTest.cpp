// Runs the halvane-tex tool on generated files and checks its report and
// exit status.

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include <GL/gl.h>

#include "render/OffscreenGL.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/RunCommand.h"
#include "tests/ui/ImageFiles.h"

namespace halvane::test {
namespace {

// The largest texture side of the offscreen context the tool makes.
int MaxTextureSide() {
  static const int side = [] {
    std::string error;
    const auto context = TOffscreenGL::Create(64, 64, &error);
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    return static_cast<int>(value);
  }();
  return side;
}

TCommandResult RunTool(const std::string& arguments) {
  return RunCommand(HALVANE_TEX_TOOL, arguments);
}

TEST(HalvaneTexTool, ReportsSizeAndUploadFormatOfEachFile) {
  const std::string dir = TempDir();
  const std::string tga24 = WriteFile(dir, "a.tga", MakeTGA(3, 2, 24, TBytes(18)));
  const std::string tga32 = WriteFile(dir, "b.TGA", MakeTGA(2, 5, 32, TBytes(40)));
  const std::string bmp = WriteFile(dir, "c.bmp", MakeBMP(4, 1, TBytes(12)));
  const std::string jpg = WriteJPEG(dir, "d.jpg", 8, 16, TBytes(8 * 16 * 3));
  const std::string png = WriteFile(dir, "e.png", EncodePNG({3, 7, 4, 8, false, TBytes(3 * 7 * 2), {}, {}}));
  const TCommandResult run = RunTool(tga24 + " " + tga32 + " " + bmp + " " + jpg + " " + png);
  EXPECT_EQ(run.output, tga24 + ": 3x2 RGB\n" + tga32 + ": 2x5 RGBA\n" + bmp + ": 4x1 RGB\n" + jpg +
                            ": 8x16 RGBA\n" + png + ": 3x7 RGBA\n");
  EXPECT_EQ(run.status, 0);
}

TEST(HalvaneTexTool, AnyFailureGivesStatusOne) {
  const std::string dir = TempDir();
  const std::string good = WriteFile(dir, "a.tga", MakeTGA(1, 1, 24, TBytes(3)));
  const std::string bad = WriteFile(dir, "b.tga", MakeTGA(1, 1, 12, TBytes(2)));
  const TCommandResult run = RunTool(good + " " + dir + "/missing.jpg " + bad + " " + dir + "/x.gif");
  EXPECT_EQ(run.output, good + ": 1x1 RGB\n" + dir + "/missing.jpg: failed: No such file or directory\n" +
                            bad + ": failed: a TGA of 12 bits, not 15, 16, 24 or 32\n" + dir +
                            "/x.gif: failed: not a TGA, BMP, JPG, PNG or WAL file name\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(RunTool("").status, 2) << "no file named";
}

// Names that are not files fail at once with their reason; a FIFO would
// otherwise wait for a writer, a device never end. The bombs are refused
// before their pixels take any memory.
TEST(HalvaneTexTool, SpecialFilesAndMemoryBombsFail) {
  const std::string dir = TempDir();
  ASSERT_EQ(mkfifo((dir + "/fifo.png").c_str(), 0644), 0);
  std::filesystem::create_directory(dir + "/folder.tga");
  std::filesystem::create_symlink("/dev/zero", dir + "/zero.jpg");
  TBytes wide = MakeTGA(65535, 65535, 32, TBytes(16));
  const std::string bomb = WriteFile(dir, "bomb.tga", wide);
  const TCommandResult run = RunTool(dir + "/fifo.png " + dir + "/folder.tga " + dir + "/zero.jpg " + bomb);
  EXPECT_EQ(run.output,
            dir + "/fifo.png: failed: a FIFO, not a file\n" + dir +
                "/folder.tga: failed: a folder, not a file\n" + dir +
                "/zero.jpg: failed: a device, not a file\n" + bomb +
                ": failed: the picture is 65535 x 65535 pixels, larger than the largest texture (" +
                std::to_string(MaxTextureSide()) + " pixels a side)\n");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace halvane::test
