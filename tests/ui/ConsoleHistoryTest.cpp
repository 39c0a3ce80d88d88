// TConsoleHistory: where the file lives, what it holds, reading it back, a
// file that cannot be written, and special files at its path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "tests/support/GLTestContext.h"
#include "ui/ConsoleHistory.h"

namespace halvane::test {
namespace {

using TEntries = std::deque<std::string>;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sets an environment variable for one scope (nullopt: unset).
class TScopedEnv {
 public:
  TScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied, since setenv may invalidate the pointer getenv returned. If the
    // variable was unset, old_ stays empty and the destructor unsets it again.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~TScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the tests pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Only an absolute XDG_STATE_HOME counts. Unset, empty or relative, it gives way to .local/state
// under HOME, and with neither variable the path is empty.
TEST(ConsoleHistory, FileLivesInTheUserStateFolder) {
  const struct {
    std::optional<std::string> state, home;
    std::string path;
  } cases[] = {
      {"/x/state", "/home/u", "/x/state/halvane/console_history"},
      {std::nullopt, "/home/u", "/home/u/.local/state/halvane/console_history"},
      {"", "/home/u", "/home/u/.local/state/halvane/console_history"},
      {"relative/state", "/home/u", "/home/u/.local/state/halvane/console_history"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    // Both variables are put back at the end of each pass, so no case sees the values of another.
    TScopedEnv state("XDG_STATE_HOME", c.state);
    TScopedEnv home("HOME", c.home);
    EXPECT_EQ(DefaultConsoleHistoryPath(), c.path) << c.state.value_or("(unset)");
  }
}

TEST(ConsoleHistory, EntriesAreSavedOneALineAndReadBack) {
  const std::string folder = TempDir() + "/state/halvane";
  const std::string path = folder + "/console_history";
  TConsoleHistory history;
  history.UseFile(path);
  EXPECT_EQ(history.Count(), 0) << "no file yet";
  for (const std::string& line : {std::string("About;"), std::string("s := 'C:\\new'"),
                                  std::string("a\nb\rc"), std::string("About;"), std::string("Quit;")})
    history.Add(line);
  // The file is read while history is still alive, so Add itself must have saved it. Backslashes
  // are doubled and line breaks written as \n and \r to keep one entry to a line; without the
  // doubling, C:\new would come back with a line feed in it.
  EXPECT_EQ(ReadAll(path), "About;\ns := 'C:\\\\new'\na\\nb\\rc\nAbout;\nQuit;\n");
  // The folder did not exist before, so saving also had to create it; the one entry counted is the
  // history file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no new file left behind";
  EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all)
      << "a state folder is its user's alone";

  TConsoleHistory again;
  again.UseFile(path);
  EXPECT_EQ(again.Entries(), history.Entries());
  EXPECT_EQ(again.Recent(0), "Quit;");
}

// A line far longer than any typed one (a script pasted at halvane-script's prompt) is recalled in this run
// but not saved: the file would grow past what is read back, and every other entry would be lost with it.
TEST(ConsoleHistory, AVeryLongEntryIsKeptForThisRunOnly) {
  const std::string path = TempDir() + "/long-history";
  const std::string pasted(2 << 20, 'x');
  TConsoleHistory history;
  history.UseFile(path);
  for (const std::string& line : {std::string("About;"), pasted, std::string("Quit;")}) history.Add(line);
  EXPECT_EQ(history.Entries(), (TEntries{"About;", pasted, "Quit;"}));
  TConsoleHistory again;
  again.UseFile(path);
  EXPECT_EQ(again.Entries(), (TEntries{"About;", "Quit;"}));
}

TEST(ConsoleHistory, ReadingKeepsTheLastHundredLines) {
  const std::string path = TempDir() + "/history";
  {
    std::ofstream out(path, std::ios::binary);
    out << "\r\n\n";  // blank lines are no entries
    for (int i = 0; i < 150; ++i) out << "line " << i << (i % 2 ? "\r\n" : "\n");
    out << "trailing \\x \\";  // no final line end; unknown escapes stay as they are
  }
  TConsoleHistory history;
  history.UseFile(path);
  ASSERT_EQ(history.Count(), 100);
  EXPECT_EQ(history.Entries().front(), "line 51");
  EXPECT_EQ(history.Recent(1), "line 149");
  EXPECT_EQ(history.Recent(0), "trailing \\x \\");
}

TEST(ConsoleHistory, AFileThatCannotBeWrittenCostsOneLineOnStandardError) {
  // A regular file stands where the path needs a folder, so the save fails whatever the user's
  // permissions are.
  const std::string blocker = TempDir() + "/not-a-folder";
  std::ofstream(blocker) << "x";
  TConsoleHistory history;
  history.UseFile(blocker + "/halvane/console_history");
  testing::internal::CaptureStderr();
  history.Add("one");
  history.Add("two");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Could not save the console history to " + blocker + "/halvane/console_history: ", 0),
            0u)
      << err;
  // Both calls to Add fail to save, yet only one message is allowed for the run.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(history.Entries(), (TEntries{"one", "two"})) << "the run keeps its history";
  EXPECT_EQ(ReadAll(blocker), "x");
}

// Reading a FIFO would wait for a writer for ever; a folder cannot be read.
// Neither is opened, and the first save says why it cannot write there.
TEST(ConsoleHistory, AFifoOrFolderAtThePathIsSkippedWithOneLine) {
  const std::string dir = TempDir();
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {{fifo, "a FIFO, not a file"}, {dir, "a folder, not a file"}};
  for (const auto& c : cases) {
    TConsoleHistory history;
    alarm(20);
    history.UseFile(c.path);
    alarm(0);
    EXPECT_EQ(history.Count(), 0) << c.path;
    testing::internal::CaptureStderr();
    history.Add("one");
    history.Add("two");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Could not save the console history to " + c.path + ": " + c.reason + "\n");
    EXPECT_EQ(history.Entries(), (TEntries{"one", "two"}));
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// The history holds what was typed: a new file is its user's alone, and a
// history file kept elsewhere through a link stays there.
TEST(ConsoleHistory, ANewFileIsItsUsersAloneAndALinkStays) {
  const std::string dir = TempDir();
  const mode_t mask = umask(022);
  TConsoleHistory history;
  history.UseFile(dir + "/history");
  history.Add("About;");
  EXPECT_EQ(std::filesystem::status(dir + "/history").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  umask(mask);

  const std::string link = dir + "/linked";
  std::filesystem::create_symlink(dir + "/history", link);
  TConsoleHistory linked;
  linked.UseFile(link);
  linked.Add("Quit;");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadAll(dir + "/history"), "About;\nQuit;\n");
}

}  // namespace
}  // namespace halvane::test
