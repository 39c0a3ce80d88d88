// ReplaceFileContents beyond what ConDump's tests show: the kind and reason of
// each refusal, permissions of old and new files, and links (absolute and
// relative) that stay links.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "files/AtomicFile.h"
#include "files/RegularFile.h"
#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

// If Open fails, ReadAll is skipped and the caller gets an empty string along with the reported
// failure, which does not stop the test.
std::string Read(const std::string& path) {
  TReadOnlyFile file;
  std::string bytes;
  EXPECT_TRUE(file.Open(path) && file.ReadAll(bytes, 1 << 20)) << path << ": " << file.Reason();
  return bytes;
}

// Follows links, so a link's path gives its target's bits. The mask drops the file type: 0100604
// becomes 0604.
mode_t Mode(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(ReplaceFileContents, RefusesWhatCannotBeReplacedAndSaysWhy) {
  const std::string dir = TempDir();
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir + "/fifo", dir + "/link to fifo");
  std::filesystem::create_directory(dir + "/folder");
  const struct {
    std::string path;
    TFileFault fault;
    const char* reason;
  } cases[] = {
      {dir + "/fifo", TFileFault::NotARegularFile, "a FIFO, not a file"},  // would wait for a reader
      {dir + "/link to fifo", TFileFault::NotARegularFile, "a FIFO, not a file"},
      {dir + "/folder", TFileFault::NotARegularFile, "a folder, not a file"},
      {"/dev/null", TFileFault::NotARegularFile, "a device, not a file"},
      {dir + "/missing/file", TFileFault::CannotCreate, "No such file or directory"},
  };
  // Opening a FIFO for writing can block until a reader appears. The alarm's signal then ends the
  // test process after 20 seconds instead of letting it hang.
  alarm(20);
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_EQ(ReplaceFileContents(c.path, "text", &reason), c.fault) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
  }
  alarm(0);
  // Directory order is unspecified, hence the sort. A leftover temporary file or a newly made
  // "missing" folder would show up as an extra name.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"fifo", "folder", "link to fifo"}))
      << "nothing made or replaced";
  // The names alone would not reveal a FIFO replaced by a regular file of the same name.
  EXPECT_TRUE(std::filesystem::is_fifo(dir + "/fifo"));
}

TEST(ReplaceFileContents, KeepsPermissionsAndLinks) {
  const std::string dir = TempDir();
  const std::string file = dir + "/data.txt";
  std::ofstream(file, std::ios::binary) << "old";
  // 0604 differs both from the 0600 passed below and from the 0644 that 0666 gives under the
  // umask, so bits taken from either would be noticed.
  ASSERT_EQ(chmod(file.c_str(), 0604), 0);
  std::filesystem::create_directory(dir + "/sub");
  const std::string link = dir + "/sub/link";
  std::filesystem::create_symlink("../data.txt", link);  // relative to the link's own folder
  // The umask belongs to the whole process: it is fixed here so the expected bits don't depend on
  // the environment, and put back at the end.
  const mode_t mask = umask(022);
  EXPECT_EQ(ReplaceFileContents(link, "through the link", nullptr, 0600), TFileFault::None);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Read(file), "through the link");
  EXPECT_EQ(Mode(file), 0604u) << "an existing file keeps its own bits, whatever a new one would get";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir + "/sub"), {}), 1) << "nothing left beside";

  // A new file gets the requested bits without those in the umask: 0666 without 022 is 0644, while
  // 0600 has none to lose.
  const struct {
    mode_t newFileMode;
    mode_t expected;
  } fresh[] = {{0666, 0644}, {0600, 0600}};
  for (const auto& c : fresh) {
    // The mode is printed in decimal, giving new438 and new384, so each case starts from a name
    // that does not exist yet.
    const std::string path = dir + "/new" + std::to_string(c.newFileMode);
    EXPECT_EQ(ReplaceFileContents(path, "", nullptr, c.newFileMode), TFileFault::None);
    EXPECT_EQ(Mode(path), c.expected) << "less the umask";
    EXPECT_EQ(Read(path), "");
  }
  umask(mask);
}

}  // namespace
}  // namespace halvane::test
