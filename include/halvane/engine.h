// Halvane's engine window for programs that embed it: a window drawing an ASE
// model (or the bundled hall) under the first-person camera (mouse look, arrow
// keys), with the particle fire and the drop-down console (Tab) whose lines
// run as scripts with the engine's commands. The whole interface of the
// engine library for embedders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvane {

struct EngineOptions {
  int width = 640;  // one of 320 x 240, 640 x 480, 800 x 600 and 1024 x 768
  int height = 480;
  bool windowed = true;  // false: full screen in that mode
  std::string model;     // an ASE file; empty: the bundled hall
  // Console lines run before the first frame, as if typed ("Camera(0, 2, 5, 0, 0)").
  std::vector<std::string> consoleLines;
  uint32_t frames = 0;      // close after this many frames; 0: when the user quits (Escape)
  std::string screenshot;   // a PNG file of the last frame drawn; empty: none
  std::string dumpConsole;  // a file that gets the console's lines at the end; empty: none
};

// Opens the window and runs its frame loop until it closes; returns the exit
// status: 0 after a normal close, 2 for options it refuses (said on standard
// error), 1 when the window or its GL context cannot be made. The data the
// engine draws with (Data/: the font, the console, the hall) is looked for in
// the current folder, then in an installed share/halvane/ beside the
// program's bin/ folder.
int RunEngine(const EngineOptions& options);

}  // namespace halvane
