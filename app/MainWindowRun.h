// Running the main window for a parsed command line: the process settings a
// run needs, the application, the window's start-up and its message loop.
// HalvaneTest's main and the engine's embedding interface both run through it.
#pragma once

#include "app/RunOptions.h"

namespace halvane {

// Runs until the window closes; returns the exit status the run earned. A
// failure before the first frame is printed to standard error after the
// program's name.
int RunMainWindow(const TRunOptions& options, const char* programName);

}  // namespace halvane
