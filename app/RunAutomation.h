// What HalvaneTest's automation flags add to a run: frame statistics
// (--bench, --bench-every), GL error counts (--check-gl), resource figures
// (--resources-every), the screenshot and
// the frame count (--screenshot, --frames) after each frame, and the camera
// report, the swap interval and the console dump (--report-camera,
// --report-vsync, --dump-console) at close. The main window calls it at
// those two points and knows nothing of the flags.
#pragma once

#include <cstdint>

#include "app/FrameStats.h"
#include "app/RunOptions.h"

namespace halvane {

class TFirstPersonCamera;
class TStringList;

class TRunAutomation {
 public:
  explicit TRunAutomation(const TRunOptions& options);

  // After a frame is drawn and before its swap, so that the screenshot reads
  // the frame just drawn. True when the run has drawn its frames and the
  // window should close.
  bool AfterFrame(int clientWidth, int clientHeight, const TStringList& consoleLines);
  // At close, while the camera and the console still exist (either may be
  // null when start-up ended early); prints the exit lines.
  void AtClose(const TFirstPersonCamera* camera, const TStringList* consoleLines);
  // Writes --dump-console's file, once: at close, or earlier on a way out
  // that never reaches the close (the display going away). Reports a
  // failure on standard error.
  void DumpConsole(const TStringList* consoleLines);

  // A screenshot or a dump could not be written.
  bool Failed() const { return failed_; }

 private:
  const TRunOptions& options_;
  uint32_t framesDrawn_ = 0;
  TFrameStats stats_;
  TFrameStats windowStats_;  // --bench-every: the frames since the last line
  uint64_t glErrors_ = 0;
  uint64_t resourcesReported_ = 0;  // when the last --resources-every line was printed
  size_t heapLow_ = SIZE_MAX;       // the lowest heap in use since the last line
  bool failed_ = false;
  bool dumped_ = false;
};

}  // namespace halvane
