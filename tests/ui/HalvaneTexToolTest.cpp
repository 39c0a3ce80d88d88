// Runs the halvane-tex tool on generated files and checks its report and
// exit status.

#include <cstdio>

#include "tests/support/GLTestContext.h"
#include "tests/support/RunCommand.h"
#include "tests/ui/ImageFiles.h"

namespace halvane::test {
namespace {

TCommandResult RunTool(const std::string& arguments) {
  return RunCommand(HALVANE_TEX_TOOL, arguments);
}

TEST(HalvaneTexTool, ReportsSizeAndUploadFormatOfEachFile) {
  const std::string dir = TempDir();
  const std::string tga24 = WriteFile(dir, "a.tga", MakeTGA(3, 2, 24, TBytes(18)));
  const std::string tga32 = WriteFile(dir, "b.TGA", MakeTGA(2, 5, 32, TBytes(40)));
  const std::string bmp = WriteFile(dir, "c.bmp", MakeBMP(4, 1, TBytes(12)));
  const std::string jpg = WriteJPEG(dir, "d.jpg", 8, 16, TBytes(8 * 16 * 3));
  const TCommandResult run = RunTool(tga24 + " " + tga32 + " " + bmp + " " + jpg);
  EXPECT_EQ(run.output,
            tga24 + ": 3x2 RGB\n" + tga32 + ": 2x5 RGBA\n" + bmp + ": 4x1 RGB\n" + jpg + ": 8x16 RGBA\n");
  EXPECT_EQ(run.status, 0);
}

TEST(HalvaneTexTool, AnyFailureGivesStatusOne) {
  const std::string dir = TempDir();
  const std::string good = WriteFile(dir, "a.tga", MakeTGA(1, 1, 24, TBytes(3)));
  const std::string bad = WriteFile(dir, "b.tga", MakeTGA(1, 1, 16, TBytes(2)));
  const TCommandResult run = RunTool(good + " " + dir + "/missing.jpg " + bad + " " + dir + "/x.gif");
  EXPECT_EQ(run.output, good + ": 1x1 RGB\n" + dir + "/missing.jpg: failed: No such file or directory\n" +
                            bad + ": failed: a TGA of 16 bits, not 24 or 32\n" + dir +
                            "/x.gif: failed: not a TGA, BMP, JPG, PNG or WAL file name\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(RunTool("").status, 2) << "no file named";
}

}  // namespace
}  // namespace halvane::test
