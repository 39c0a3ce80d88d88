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
#include "tests/support/ChildProcess.h"
#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

// EXPECT, not ASSERT, since a function that returns a value cannot use ASSERT: a failed read is
// reported with its reason and the test carries on with whatever was read.
std::string Read(const std::string& path) {
  TReadOnlyFile file;
  std::string bytes;
  EXPECT_TRUE(file.Open(path) && file.ReadAll(bytes, 1 << 20)) << path << ": " << file.Reason();
  return bytes;
}

// stat follows links, so a link gives its target's bits. The mask drops the file type but keeps
// setuid, setgid and sticky.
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
    // A std::string so that the last case keeps its zero byte; its length of 8 counts "/fold", the
    // zero and "er".
    std::string path;
    TFileFault fault;
    const char* reason;
  } cases[] = {
      {dir + "/fifo", TFileFault::NotARegularFile, "a FIFO, not a file"},  // would wait for a reader
      {dir + "/link to fifo", TFileFault::NotARegularFile, "a FIFO, not a file"},
      {dir + "/folder", TFileFault::NotARegularFile, "a folder, not a file"},
      {"/dev/null", TFileFault::NotARegularFile, "a device, not a file"},
      {dir + "/missing/file", TFileFault::CannotCreate, "No such file or directory"},
      // The system would stop at the zero byte and write the file "fold".
      {dir + std::string("/fold\0er", 8), TFileFault::CannotCreate, "the name holds a zero byte"},
  };
  // Should an open block on a FIFO, SIGALRM ends the process instead of letting the run hang.
  alarm(20);
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_EQ(ReplaceFileContents(c.path, "text", &reason), c.fault) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
  }
  // Cancelled here, or the alarm would go off in a later test of the same process.
  alarm(0);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  // A directory iterator gives entries in no fixed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"fifo", "folder", "link to fifo"}))
      << "nothing made or replaced";
  // The name alone would also match a regular file put in the FIFO's place.
  EXPECT_TRUE(std::filesystem::is_fifo(dir + "/fifo"));
}

TEST(ReplaceFileContents, KeepsPermissionsAndLinks) {
  const std::string dir = TempDir();
  const std::string file = dir + "/data.txt";
  std::ofstream(file, std::ios::binary) << "old";
  // 0604 is neither the 0600 passed below nor the 0644 that 0666 gives under the umask, so a match
  // can only be the old bits.
  ASSERT_EQ(chmod(file.c_str(), 0604), 0);
  std::filesystem::create_directory(dir + "/sub");
  const std::string link = dir + "/sub/link";
  std::filesystem::create_symlink("../data.txt", link);  // relative to the link's own folder
  // The umask belongs to the whole process, so the old one is kept and put back at the end.
  const mode_t mask = umask(022);
  EXPECT_EQ(ReplaceFileContents(link, "through the link", nullptr, 0600), TFileFault::None);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Read(file), "through the link");
  EXPECT_EQ(Mode(file), 0604u) << "an existing file keeps its own bits, whatever a new one would get";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir + "/sub"), {}), 1) << "nothing left beside";

  // Under umask 022, 0666 loses the write bits of group and others and becomes 0644, while 0600
  // has nothing to lose.
  const struct {
    mode_t newFileMode;
    mode_t expected;
  } fresh[] = {{0666, 0644}, {0600, 0600}};
  for (const auto& c : fresh) {
    // The mode is printed in decimal (0666 gives "new438", 0600 "new384"), so each pass has a name
    // of its own and creates its file.
    const std::string path = dir + "/new" + std::to_string(c.newFileMode);
    EXPECT_EQ(ReplaceFileContents(path, "", nullptr, c.newFileMode), TFileFault::None);
    EXPECT_EQ(Mode(path), c.expected) << "less the umask";
    EXPECT_EQ(Read(path), "");
  }
  umask(mask);
}

// Only an unprivileged user sees file modes (root may write any file), and
// only root can make another user's setuid file.
constexpr uid_t kNobody = 65534;

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplaceFileContents, AReadOnlyFileIsRefusedForAUserWhoMayNotWriteIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the check as an unprivileged user";
  const std::string top = TempDir();
  // Search permission for others lets the unprivileged user pass through to the shared folder.
  ASSERT_EQ(chmod(top.c_str(), 0711), 0);
  const std::string dir = top + "/shared";
  std::filesystem::create_directory(dir);
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);  // the user may make files in the folder, so only the mode refuses
  const std::string own = dir + "/own.txt", others = dir + "/others.txt";
  for (const std::string& path : {own, others}) {
    std::ofstream(path, std::ios::binary) << "kept";
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  }
  // One file is now the user's own and the other stays root's, so the refusal is checked for an
  // owner and for a stranger.
  ASSERT_EQ(chown(own.c_str(), kNobody, kNobody), 0);
  // Giving up root cannot be undone, so it happens in a child and this process stays root.
  const TChildReport child = RunInAChild([&] {
    // The group goes first: once the user is changed, the process may no longer change its group.
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) return std::string("could not become nobody");
    std::string report;
    for (const std::string& path : {own, others}) {
      std::string reason;
      const TFileFault fault = ReplaceFileContents(path, "new", &reason);
      report += ReplaceFileMessage(path, fault, reason) + "\n";
    }
    return report;
  });
  ASSERT_TRUE(child.ended) << child.failure;
  EXPECT_EQ(child.text, "Cannot create file " + own + ": the file is read-only\nCannot create file " +
                            others + ": the file is read-only\n");
  EXPECT_EQ(Read(own), "kept");
  EXPECT_EQ(Read(others), "kept");
  // The user could have created files here, so a leftover temporary one would show.
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"others.txt", "own.txt"}));
}

TEST(ReplaceFileContents, NeverLeavesASetuidFileOrTakesAnotherUsersFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make another user's setuid and setgid files";
  const std::string dir = TempDir();
  for (const mode_t bits : {mode_t{04755}, mode_t{02755}, mode_t{06711}}) {
    SCOPED_TRACE(bits);
    const std::string path = dir + "/program";
    std::ofstream(path, std::ios::binary) << "#!/bin/sh\n";
    // Owner before mode, because a change of owner can clear the setuid and setgid bits.
    ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(path.c_str(), bits), 0);
    std::string reason;
    ASSERT_EQ(ReplaceFileContents(path, "dump", &reason), TFileFault::None) << reason;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Only the special bits go: 04755 becomes 0755 and 06711 becomes 0711.
    EXPECT_EQ(info.st_mode & 07777, bits & 0777);
    // Root does the writing, so a newly made file would be root's unless its owner is handed over.
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_gid, kNobody);
    EXPECT_EQ(Read(path), "dump");
  }
}

}  // namespace
}  // namespace halvane::test
