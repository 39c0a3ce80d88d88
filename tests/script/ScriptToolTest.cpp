// halvane-script run as a user runs it: its standard output and exit status for texts given with -e, in a
// file and on standard input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/RunCommand.h"

namespace halvane::test {
namespace {

TCommandResult RunTool(const std::string& arguments) {
  return RunCommand(HALVANE_SCRIPT_TOOL, arguments);
}

// A name of this test process's own in the temporary folder, so that test runs of other builds at the same
// time use other files.
std::filesystem::path ScratchPath(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("halvane-script-test-" + std::to_string(getpid()) + "-" + name);
}

std::filesystem::path WriteFile(const std::string& name, const std::string& content) {
  const auto path = ScratchPath(name);
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

TEST(ScriptTool, TextsGivenWithDashE) {
  struct Case {
    const char* text;
    const char* output;
    int status;
  };
  const Case cases[] = {
      {"Print(1, ' ', 2.5, ' ', true, false, 'x')", "1 2.5 TrueFalsex\n", 0},
      {"Print", "\n", 0},
      {"Print(0.1, ' ', 1/3, ' ', 1e20, ' ', -7 / 2)", "0.1 0.333333333333333 1E20 -3.5\n", 0},
      {"Print(1/0, ' ', -1/0, ' ', 0/0.0)", "INF -INF NAN\n", 0},
      {"Print(10 - 4 - 3, ' ', 12 / 6 / 2)", "9 4\n", 0},
      {"FOR i := 1 TO 3 DO Print(i * i)", "1\n4\n9\n", 0},
      {"x := 1; Print(x); x := 'a'",
       "1\nRuntimeerror: Variable X expects type INTEGER instead of type STRING. [Position 19]\n", 1},
      {"Print(y)", "Runtimeerror: Variable Y is not defined. [Position 7]\n", 1},
      {"Print(", "Syntaxerror: Expression expected. [Position 6]\n", 1},
      {"Print(1); exit; Print(2)", "1\n", 0},
      {"break", "Exception : \n", 1},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    const TCommandResult result = RunTool("-e " + ShellQuote(c.text));
    EXPECT_EQ(result.output, c.output) << c.text;
    EXPECT_EQ(result.status, c.status) << c.text;
  }
}

TEST(ScriptTool, EveryInputLineIsANewText) {
  const auto input = WriteFile("input.txt",
                               "x := 1; Print(x)\n"
                               "Print(x)\n"
                               "Print('go on')\r\n"
                               "CONST N = 2; Print(N * N)\n");
  // "-" names standard input, which runs the same way.
  for (const std::string arguments : {"< ", "- < "}) {
    const TCommandResult result = RunTool(arguments + ShellQuote(input.string()));
    EXPECT_EQ(result.output, "1\nRuntimeerror: Variable X is not defined. [Position 7]\ngo on\n4\n")
        << arguments;
    EXPECT_EQ(result.status, 1) << arguments;
  }
  std::filesystem::remove(input);
  EXPECT_EQ(RunTool("< /dev/null").status, 0);
}

TEST(ScriptTool, AFileRunsAsOneTextOfCrLfLines) {
  // Each line ends with CR LF, so a "//" comment ends with its line whatever the file's own line ends are.
  const auto file = WriteFile("file.hs",
                              "s := 0; // the sum\n"
                              "FOR i := 1 TO 4 DO\r"
                              "  s := s + i;\r\n"
                              "Print('sum ', s)");
  TCommandResult result = RunTool(ShellQuote(file.string()));
  EXPECT_EQ(result.output, "sum 10\n");
  EXPECT_EQ(result.status, 0);
  std::filesystem::remove(file);

  // A string may not run past its line.
  const auto broken = WriteFile("broken.hs", "Print('a\nb')\n");
  result = RunTool(ShellQuote(broken.string()));
  EXPECT_EQ(result.output,
            broken.string() +
                ":1:9: Syntaxerror: End of string constant not found (end of line) (\"\r\", 13) "
                "[Position 9]\n");
  EXPECT_EQ(result.status, 1);
  std::filesystem::remove(broken);

  result = RunTool(ShellQuote((std::filesystem::temp_directory_path() / "halvane-no-such-file.hs").string()));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("Exception : Cannot open file"), std::string::npos);
}

// A file's errors name their place in it before the engine's own message: the line by the file's line ends
// (LF, CR LF or CR), the column in characters of that line.
TEST(ScriptTool, FileErrorsNameTheirLineAndColumn) {
  const struct {
    const char* content;
    const char* output;  // after what the script printed, and after the file's name
  } cases[] = {
      {"s := 0;\r\nFOR i := 1 TO 3 DO\n  s := s + ;\nPrint(s)\n",
       ":3:12: Syntaxerror: Expression expected. [Position 41]\n"},
      {"x := 1;\rPrint(y)", ":2:7: Runtimeerror: Variable Y is not defined. [Position 16]\n"},
      {"x := 0;\n\n\tPrint(1 div x)", ":3:10: Runtimeerror: Division by zero [Position 21]\n"},
      // At the end of a line: the line end belongs to it.
      {"Print(1);\nx := 'ab",
       ":2:9: Syntaxerror: End of string constant not found (end of line) (\"\r\", 13) "
       "[Position 20]\n"},
      // A failure that is no script error has no place but the file.
      {"break", ": Exception : \n"},
  };
  const auto file = ScratchPath("place.hs");
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::binary) << c.content;
    const TCommandResult result = RunTool(ShellQuote(file.string()));
    EXPECT_EQ(result.output, file.string() + c.output) << c.content;
    EXPECT_EQ(result.status, 1) << c.content;
  }
  std::filesystem::remove(file);
}

// Only a regular file is read, and only up to 4 MiB; nothing blocks on a FIFO or reads a device for ever.
TEST(ScriptTool, FilesThatAreNoScriptsAreRefused) {
  const auto folder = ScratchPath("fifo");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  const std::string fifo = (folder / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto large = WriteFile("large.hs", std::string((4 << 20) + 1, ' '));
  const auto largest = WriteFile("largest.hs", std::string(4 << 20, ' '));
  const std::pair<std::string, std::string> cases[] = {
      {folder.string(), "Exception : Cannot open file \"" + folder.string() + "\": not a regular file\n"},
      {fifo, "Exception : Cannot open file \"" + fifo + "\": not a regular file\n"},
      {"/dev/zero", "Exception : Cannot open file \"/dev/zero\": not a regular file\n"},
      {large.string(), "Exception : File \"" + large.string() + "\" is larger than 4194304 bytes\n"},
  };
  for (const auto& [path, message] : cases) {
    const TCommandResult result = RunTool(ShellQuote(path));
    EXPECT_EQ(result.output, message) << path;
    EXPECT_EQ(result.status, 1) << path;
  }
  const TCommandResult result = RunTool(ShellQuote(largest.string()));
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.status, 0);
  std::filesystem::remove_all(folder);
  std::filesystem::remove(large);
  std::filesystem::remove(largest);
}

TEST(ScriptTool, AnEndlessInputLineStopsAtTheLimit) {
  const TCommandResult result = RunTool("< /dev/zero");
  EXPECT_EQ(result.output, "Exception : Input line longer than 4194304 bytes\n");
  EXPECT_EQ(result.status, 1);
}

// A NUL byte in a message's detail is printed with the rest of the message after it.
TEST(ScriptTool, MessagesKeepTheirNulBytes) {
  const auto file = WriteFile("nul.hs", std::string("Print(1)\0Print(2)", 17));
  EXPECT_EQ(RunTool(ShellQuote(file.string())).output,
            file.string() +
                ":1:9: " + std::string("Syntaxerror: Invalid character (\"\0\", 0) [Position 9]\n", 53));
  std::filesystem::remove(file);
  EXPECT_EQ(RunTool("-e " + ShellQuote("Print(StrToInt('a'#0'b'))")).output,
            std::string("Runtimeerror: 'a\0b' is not a valid integer value [Position 7]\n", 62));
  EXPECT_EQ(RunTool("-e " + ShellQuote("Print('a'#0'b')")).output, std::string("a\0b\n", 4));
}

// Print writes its texts as they come: 400 shares of a String of 1 MiB print as 400 MiB in a process that may
// not take 300 MB, where a line built whole would run out of memory.
TEST(ScriptTool, PrintWritesMoreTextThanMemoryHolds) {
  if (kAddressSanitizer) GTEST_SKIP() << "no address space limit under AddressSanitizer";
  std::string print = "Print(s";
  for (int i = 1; i < 400; ++i) print += ", s";
  const std::string text = "s := 'a'; FOR i := 1 TO 20 DO s := s + s; " + print + ")";
  const std::string command =
      "ulimit -v 300000; " + ShellQuote(HALVANE_SCRIPT_TOOL) + " -e " + ShellQuote(text) + " | wc -c";
  const TCommandResult result = RunCommand("sh", "-c " + ShellQuote(command));
  EXPECT_EQ(result.output, std::to_string(400 * (size_t{1} << 20) + 1) + "\n");
}

// Memory running out anywhere (while the file is read, its lines joined, its text compiled or run, or its
// error printed) ends the tool with its error status and a message, never with a crash: the largest file run
// under a range of limits on the address space, from about the least the program starts in.
TEST(ScriptTool, RunningOutOfMemoryIsAnError) {
  if (kAddressSanitizer) GTEST_SKIP() << "no address space limit under AddressSanitizer";
  std::string text;
  while (text.size() + 8 <= (size_t{4} << 20)) text += "x := 1;\n";
  const auto file = WriteFile("largest-run.hs", text);
  constexpr int kDidNotStart = 127;  // the loader found no room for the program's libraries
  for (int megabytes = 4; megabytes <= 64; megabytes += 4) {
    const std::string command = "ulimit -v " + std::to_string(megabytes << 10) + "; " +
                                ShellQuote(HALVANE_SCRIPT_TOOL) + " " + ShellQuote(file.string());
    const TCommandResult result = RunCommand("sh", "-c " + ShellQuote(command));
    if (result.status == 0 || result.status == kDidNotStart) continue;
    EXPECT_EQ(result.status, 1) << megabytes << " MB";
    EXPECT_NE(result.output.find("memory"), std::string::npos) << megabytes << " MB: " << result.output;
  }
  std::filesystem::remove(file);
}

TEST(ScriptTool, HelpAndBadArguments) {
  const TCommandResult help = RunTool("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("Usage: halvane-script FILE"), std::string::npos);
  EXPECT_NE(help.output.find("REPEAT"), std::string::npos);
  EXPECT_EQ(RunTool("-x").status, 1);
  EXPECT_EQ(RunTool("-e").status, 1);
}

}  // namespace
}  // namespace halvane::test
