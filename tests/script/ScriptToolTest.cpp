// halvane-script run as a user runs it: its standard output and exit status for texts given with -e, in a
// file and on standard input.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include "tests/support/RunCommand.h"

namespace halvane::test {
namespace {

TCommandResult RunTool(const std::string& arguments) {
  return RunCommand(HALVANE_SCRIPT_TOOL, arguments);
}

std::filesystem::path WriteFile(const std::string& name, const std::string& content) {
  const auto path = std::filesystem::temp_directory_path() / ("halvane-script-test-" + name);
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
  const TCommandResult result = RunTool("< " + ShellQuote(input.string()));
  EXPECT_EQ(result.output, "1\nRuntimeerror: Variable X is not defined. [Position 7]\ngo on\n4\n");
  EXPECT_EQ(result.status, 1);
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
            "Syntaxerror: End of string constant not found (end of line) (\"\r\", 13) [Position 9]\n");
  EXPECT_EQ(result.status, 1);
  std::filesystem::remove(broken);

  result = RunTool(ShellQuote((std::filesystem::temp_directory_path() / "halvane-no-such-file.hs").string()));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("Exception : Cannot open file"), std::string::npos);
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
