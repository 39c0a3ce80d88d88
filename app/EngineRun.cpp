// The embedding interface (halvane/engine.h): the options become the
// program's command line, so that they are checked as HalvaneTest checks its
// own, and the main window runs as in HalvaneTest.
#include <cstdio>
#include <string>
#include <vector>

#include "app/MainWindowRun.h"
#include "app/RunOptions.h"
#include "halvane/engine.h"

namespace halvane {

int RunEngine(const EngineOptions& engine) {
  std::vector<std::string> args = {"--mode",
                                   std::to_string(engine.width) + "x" + std::to_string(engine.height)};
  if (engine.windowed) args.push_back("--windowed");
  const auto add = [&args](const char* option, const std::string& value) {
    if (!value.empty()) args.insert(args.end(), {option, value});
  };
  add("--model", engine.model);
  for (const std::string& line : engine.consoleLines) args.insert(args.end(), {"--exec", line});
  if (engine.frames > 0) add("--frames", std::to_string(engine.frames));
  add("--screenshot", engine.screenshot);
  add("--dump-console", engine.dumpConsole);

  TRunOptions options;
  std::string error;
  if (!ParseRunOptions(args, options, &error)) {
    std::fprintf(stderr, "Halvane: %s\n", error.c_str());
    return 2;
  }
  return RunMainWindow(options, "Halvane");
}

}  // namespace halvane
