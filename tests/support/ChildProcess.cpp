/*
 * Runs the work in a forked copy of the test process and carries its string back through a pipe.
 * The parent reads to end of file first and only then collects the exit status.
 */
#include "tests/support/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

namespace halvane::test {

TChildReport RunInAChild(const std::function<std::string()>& work) {
  int results[2];
  if (pipe(results) != 0) return {"", false, "no pipe"};
  const pid_t child = fork();
  if (child < 0) return {"", false, "no child process"};
  if (child == 0) {
    close(results[0]);
    const std::string text = work();
    const bool written = write(results[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // _exit skips the exit handlers and static destructors inherited from the parent. Status 3
    // marks a text that was not written whole.
    _exit(written ? 0 : 3);
  }
  // While the parent holds a write end, read would never report end of file.
  close(results[1]);
  TChildReport report;
  char buffer[4096];
  for (ssize_t got; (got = read(results[0], buffer, sizeof buffer)) > 0;)
    report.text.append(buffer, static_cast<size_t>(got));
  close(results[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child) {
    report.failure = "the child was lost";
  } else if (!WIFEXITED(status)) {
    report.failure = "the child ended by signal " + std::to_string(WTERMSIG(status));
  } else if (WEXITSTATUS(status) != 0) {
    report.failure = "the child exited with status " + std::to_string(WEXITSTATUS(status));
  } else {
    report.ended = true;
  }
  return report;
}

}  // namespace halvane::test
