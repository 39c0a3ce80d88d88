// Test support: running one of the project's command-line programs as a user
// would, for the tests of the tools.
#pragma once

#include <string>

namespace halvane::test {

struct TCommandResult {
  std::string output;  // standard output; standard error is dropped
  int status = -1;     // the exit status, -1 when the program did not exit normally
};

// Runs program (quoted for the shell) with arguments, which are passed to the
// shell as they are (so they may redirect standard input).
TCommandResult RunCommand(const std::string& program, const std::string& arguments);

// arg as one shell word.
std::string ShellQuote(const std::string& arg);

}  // namespace halvane::test
