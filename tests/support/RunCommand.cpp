/*
 * Builds a shell command line, reads the program's standard output through popen until it ends,
 * and takes the exit status from pclose.
 */
#include "tests/support/RunCommand.h"

#include <sys/wait.h>

#include <cstdio>

namespace halvane::test {

std::string ShellQuote(const std::string& arg) {
  std::string quoted = "'";
  // A quote cannot be escaped within single quotes, so the word is closed, given an escaped quote
  // and reopened: it's becomes 'it'\''s'.
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

TCommandResult RunCommand(const std::string& program, const std::string& arguments) {
  TCommandResult result;
  std::FILE* pipe = popen((ShellQuote(program) + " " + arguments + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace halvane::test
