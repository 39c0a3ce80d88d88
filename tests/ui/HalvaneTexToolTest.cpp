// Runs the halvane-tex tool on generated files and checks its report and
// exit status.

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include <GL/gl.h>

#include "render/OffscreenGL.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/RunCommand.h"
#include "tests/ui/ImageFiles.h"

namespace halvane::test {
namespace {

// The largest texture side of the offscreen context the tool makes.
int MaxTextureSide() {
  // The value is computed on the first call and kept. The query needs a current context, so
  // context must stay alive until it has run; the plain int outlives it.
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

// The sizes all differ and none is square, so swapped sides or mixed-up report lines would show.
// The report has one line per file in argument order. JPEG counts as RGBA because its decoder
// produces four bytes a pixel, and the PNG because its colour type 4 carries alpha.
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
  // The link checks that the tool judges what a name leads to, not the link itself.
  std::filesystem::create_symlink("/dev/zero", dir + "/zero.jpg");
  // The header claims 65535 x 65535 x 4 bytes, about 17 GB, over 16 bytes of pixels. The size of
  // the claim must be refused first, since the expected reason is the texture limit and not the
  // missing data.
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

// The picture written with --png is the texture as uploaded, its last row at
// the top: a top-left TGA, a bottom-up BMP with padded rows and a TGA with
// alpha come out upright, RGB or RGBA as they were uploaded.
TEST(HalvaneTexTool, PngOfTheDecodedPicture) {
  const std::string dir = TempDir();
  TBytes topLeft = MakeTGA(2, 2, 24, {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10});
  topLeft[17] = 0x20;
  const TBytes bmp = MakeBMP(3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
  const TBytes alpha = MakeTGA(1, 2, 32, {3, 2, 1, 40, 6, 5, 4, 80});
  const struct {
    const char* name;
    TBytes bytes;
    uint32_t width, height;
    TBytes rgba;  // top row first
  } cases[] = {
      {"top.tga", topLeft, 2, 2, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
      {"rows.bmp", bmp, 3, 2, {10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255,
                               1,  2,  3,  255, 4,  5,  6,  255, 7,  8,  9,  255}},
      {"alpha.tga", alpha, 1, 2, {4, 5, 6, 80, 1, 2, 3, 40}},
  };
  for (const auto& c : cases) {
    const std::string file = WriteFile(dir, c.name, c.bytes);
    const std::string out = dir + "/" + c.name + ".png";
    const TCommandResult run = RunTool(ShellQuote(file) + " --png " + ShellQuote(out));
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.output;
    TBytes rgba;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(ReadPNG(out, rgba, w, h)) << c.name;
    EXPECT_EQ(w, c.width) << c.name;
    EXPECT_EQ(h, c.height) << c.name;
    EXPECT_EQ(rgba, c.rgba) << c.name;
  }
  const std::string tga = dir + "/top.tga";
  EXPECT_EQ(RunTool(tga + " " + tga + " --png " + dir + "/two.png").status, 2) << "one FILE only";
  EXPECT_EQ(RunTool(tga + " --png").status, 2) << "no OUT";
  const TCommandResult folder = RunTool(tga + " --png " + dir);
  EXPECT_EQ(folder.output, tga + ": 2x2 RGB\n");
  EXPECT_EQ(folder.status, 1) << "OUT is a folder";
  const TCommandResult failed = RunTool(dir + "/missing.tga --png " + dir + "/missing.png");
  EXPECT_EQ(failed.status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir + "/missing.png"));
}

// SIGINT and SIGTERM stop the tool in the middle of its files, as they stop
// any command-line tool: it ends by the signal (a shell shows 130 or 143).
TEST(HalvaneTexTool, StopsOnInterruptAndTerminate) {
  const std::string dir = TempDir();
  const std::string big = WriteFile(dir, "big.tga", MakeTGA(1024, 1024, 32, TBytes(1024 * 1024 * 4, 7)));
  for (const int signal : {SIGINT, SIGTERM}) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {HALVANE_TEX_TOOL};
    args.insert(args.end(), 400, big);  // seconds of work
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, HALVANE_TEX_TOOL, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    // The first line says the window system is set up and loading has begun.
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') {
    }
    ASSERT_EQ(c, '\n') << "the tool printed nothing";
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(out[0]);
    EXPECT_TRUE(WIFSIGNALED(status)) << "signal " << signal << ": exited with " << WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signal);
    }
  }
}

}  // namespace
}  // namespace halvane::test
