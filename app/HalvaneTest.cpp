// HalvaneTest: the engine's program. Reads its command line and runs the main
// window, ending with the status the run earned.
#include <cstdio>
#include <string>
#include <vector>

#include "app/MainWindowRun.h"
#include "app/RunOptions.h"

int main(int argc, char** argv) {
  using namespace halvane;
  const std::vector<std::string> args(argv + 1, argv + argc);
  TRunOptions options;
  std::string error;
  if (!ParseRunOptions(args, options, &error)) {
    std::fprintf(stderr, "HalvaneTest: %s\n", error.c_str());
    return 2;
  }
  if (options.Help) {
    std::fputs(RunOptionsHelp().c_str(), stdout);
    return 0;
  }
  if (options.Version) {
    std::printf("HalvaneTest %s\n", HALVANE_VERSION);
    return 0;
  }
  return RunMainWindow(options, "HalvaneTest");
}
