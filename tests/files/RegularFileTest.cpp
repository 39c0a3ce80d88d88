// TReadOnlyFile on what a name can stand for: a regular file (directly or
// through a link) opens and reads; a missing name, a folder, a FIFO with no
// writer and a device are refused at once with their reason.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "files/RegularFile.h"
#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

TEST(ReadOnlyFile, ReadsARegularFileAndStopsAtItsEnd) {
  const std::string path = TempDir() + "/a.bin";
  std::ofstream(path, std::ios::binary) << "0123456789";
  ASSERT_EQ(chmod(path.c_str(), 0444), 0) << "read-only files open";
  TReadOnlyFile file;
  ASSERT_TRUE(file.Open(path)) << file.Reason();
  EXPECT_EQ(file.Size(), 10u);
  char buffer[8] = {};
  ASSERT_TRUE(file.Read(buffer, 4));
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(file.Remaining(), 6u);
  ASSERT_TRUE(file.Seek(8));
  EXPECT_FALSE(file.Read(buffer, 3));
  EXPECT_EQ(file.Reason(), "the file ends too early");
  EXPECT_EQ(file.Position(), 8u) << "a failed read moves nothing";
  ASSERT_TRUE(file.Read(buffer, 2));
  EXPECT_EQ(std::string(buffer, 2), "89");
  EXPECT_FALSE(file.Seek(11));
}

TEST(ReadOnlyFile, RefusesWhatIsNotARegularFile) {
  const std::string dir = TempDir();
  std::ofstream(dir + "/real", std::ios::binary) << "x";
  std::filesystem::create_symlink(dir + "/real", dir + "/link");
  std::filesystem::create_directory(dir + "/folder");
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink(dir + "/fifo", dir + "/link to fifo");
  std::filesystem::create_symlink("/dev/zero", dir + "/zero");
  const struct {
    std::string name;
    const char* reason;  // "" when it opens
  } cases[] = {
      {"real", ""},
      {"link", ""},
      {"missing", "No such file or directory"},
      {"folder", "a folder, not a file"},
      {"fifo", "a FIFO, not a file"},  // opening it would wait for a writer
      {"link to fifo", "a FIFO, not a file"},
      {"zero", "a device, not a file"},  // reading it would never end
      {"real/inside", "Not a directory"},
  };
  for (const auto& c : cases) {
    TReadOnlyFile file;
    EXPECT_EQ(file.Open(dir + "/" + c.name), c.reason[0] == 0) << c.name;
    EXPECT_EQ(file.Reason(), c.reason) << c.name;
    if (c.reason[0] != 0) {
      EXPECT_EQ(file.Descriptor(), -1) << c.name;
    }
  }
}

TEST(ReadOnlyFile, OpensForReadingOnly) {
  const std::string path = TempDir() + "/w.bin";
  std::ofstream(path, std::ios::binary) << "abc";
  TReadOnlyFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(::write(file.Descriptor(), "z", 1), -1);
  char c = 0;
  ASSERT_TRUE(file.Read(&c, 1));
  EXPECT_EQ(c, 'a');
}

}  // namespace
}  // namespace halvane::test
