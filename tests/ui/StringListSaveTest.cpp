// TStringList::SaveToFile as ConDump relies on it: all or nothing, the old
// file kept when writing fails, and special files refused without blocking.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/GLTestContext.h"
#include "ui/StringList.h"

namespace halvane::test {
namespace {

// Binary mode keeps CR LF as stored, so the tests compare exact bytes. A file that can't be opened
// reads as an empty string.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void Write(const std::string& path, const std::string& text) {
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // a caller forks or saves over it.
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  // Directory order is unspecified, so the names are sorted before callers compare the whole list;
  // a leftover temporary file would show up as an extra name.
  std::sort(names.begin(), names.end());
  return names;
}

TStringList ManyLines(int count) {
  TStringList list;
  for (int i = 0; i < count; ++i) list.Add("line " + std::to_string(i) + " of the console's dump");
  return list;
}

// A file size limit in a child process (SIGXFSZ ignored, so the write fails
// with EFBIG instead of killing it) stops the save midway.
TEST(StringListSave, WriteCutByAFileSizeLimitLeavesTheOldFileAsItWas) {
  const std::string folder = TempDir();
  const std::string path = folder + "/dump.txt";
  Write(path, "what the file held before\r\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit binds only the child. A thousand lines with CR LF come to 31890 bytes (10 of 30,
    // 90 of 31, 900 of 32), far more than the 4096 allowed.
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      ManyLines(1000).SaveToFile(path);
    } catch (const std::runtime_error& e) {
      const std::string expected =
          "Cannot write file " + path + ": File too large; nothing was written and the file is as it was";
      // _exit leaves the child without running exit handlers or flushing stdio buffers copied from
      // the parent, so the test program doesn't finish twice.
      _exit(e.what() == expected ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error raised, 2: another message";
  EXPECT_EQ(Read(path), "what the file held before\r\n");
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"dump.txt"}) << "the new file is removed";
}

TEST(StringListSave, SpecialFilesAreRefusedWithoutBlocking) {
  const std::string folder = TempDir();
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  TStringList list = ManyLines(3);
  // SIGALRM ends the process by default, so a blocked open fails after 20 seconds. The alarm is
  // cancelled after the loop, or it would hit a later test.
  alarm(20);  // opening the FIFO for writing would wait for a reader for ever
  for (const std::string& target : {fifo, folder, std::string("/dev/null")}) {
    SCOPED_TRACE(target);
    try {
      list.SaveToFile(target);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot create file " + target + ": not a regular file");
    }
  }
  alarm(0);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"fifo"});
}

TEST(StringListSave, ReplacesTheFileKeepingItsPermissionsAndLinks) {
  const std::string folder = TempDir();
  const std::string path = folder + "/dump.txt";
  Write(path, "old\r\n");
  // 0640 differs from the 0644 a new file gets under the common umask 022, so the check below can
  // tell kept permissions from default ones.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  const std::string link = folder + "/link.txt";
  ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
  TStringList list;
  list.Add("new");
  list.SaveToFile(link);
  EXPECT_EQ(Read(path), "new\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"dump.txt", "link.txt"}));

  // A new name gets the permissions an ordinary new file would.
  const std::string fresh = folder + "/fresh.txt";
  // The umask belongs to the whole process: 0666 without 022 gives 0644. It is restored before the
  // assertions, since a failing ASSERT returns at once.
  const mode_t mask = umask(022);
  list.SaveToFile(fresh);
  umask(mask);
  ASSERT_EQ(stat(fresh.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  EXPECT_EQ(Read(fresh), "new\r\n");
}

}  // namespace
}  // namespace halvane::test
