// The command line of HalvaneTest. With no flags the program behaves as the
// engine always has (start-up dialog, full screen); the flags are for
// automation, benchmarks and users who want a window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvane {

struct TRunOptions {
  // One of the dialog's modes, given with --mode WxH: the dialog is skipped.
  std::optional<int> ModeIndex;
  bool Windowed = false;
  std::optional<uint32_t> Frames;  // close after this many frames
  std::string Screenshot;          // PNG of the last frame drawn
  bool Bench = false;              // frame-time line at exit
  bool Batch = false;              // no modal UI; implied by --frames
  bool CheckGL = false;            // count GL errors once per frame, print them at exit
  uint32_t BenchEvery = 0;         // seconds between --bench lines of the frames since the last
  uint32_t ResourcesEvery = 0;     // seconds between lines of heap, GL object and console figures
  bool ReportCamera = false;       // camera position and angles at exit
  bool EmptyFrame = false;         // draw no scene objects: the loop's own cost
  std::vector<std::string> ExecLines;
  std::string DumpConsole;
  bool Help = false;
  bool Version = false;
};

// Parses argv; returns false with a message in *error for a bad command line.
bool ParseRunOptions(const std::vector<std::string>& args, TRunOptions& options, std::string* error);

std::string RunOptionsHelp();

}  // namespace halvane
