/*
 * Counts the frames drawn and, as the run's options ask, measures them, prints figures at
 * intervals and saves a picture and the console's lines. One clock reading per frame serves both
 * the frame statistics and the resource interval. A failed write only sets a flag, so the run goes
 * on and the caller learns of it through Failed.
 */
#include "app/RunAutomation.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/ResourceReport.h"
#include "app/Screenshot.h"
#include "render/GLBinding.h"
#include "scene/Camera.h"
#include "ui/StringList.h"

namespace halvane {

namespace {
// Frame times kept for --bench when no frame count bounds the run.
constexpr size_t kDefaultStatsCapacity = 1 << 20;
}  // namespace

// Keeps a reference, so the options must outlive this object. With --bench and --frames 300 the
// capacity asked for is 300; without --bench it is 0.
TRunAutomation::TRunAutomation(const TRunOptions& options)
    : options_(options),
      stats_(options.Bench ? (options.Frames ? *options.Frames : kDefaultStatsCapacity) : 0),
      windowStats_(options.BenchEvery > 0 ? kDefaultStatsCapacity : 0) {}

bool TRunAutomation::AfterFrame(int clientWidth, int clientHeight, const TStringList& consoleLines) {
  ++framesDrawn_;
  const bool timed = options_.Bench || options_.BenchEvery || options_.ResourcesEvery;
  const uint64_t now = timed ? MonotonicNanoseconds() : 0;
  if (options_.Bench) stats_.Frame(now);
  if (options_.BenchEvery) {
    windowStats_.Frame(now);
    // Multiplied in 64 bits: 5 seconds are 5000000000 ns, more than 32 bits hold.
    if (windowStats_.Span() >= uint64_t{options_.BenchEvery} * 1000000000) {
      std::printf("%s\n", windowStats_.Report().c_str());
      std::fflush(stdout);
      windowStats_.Reset();
      // The frame that closes one window also opens the next, so the time between them is counted.
      windowStats_.Frame(now);
    }
  }
  if (options_.CheckGL)
    while (glGetError() != GL_NO_ERROR) ++glErrors_;
  if (options_.ResourcesEvery) {
    heapLow_ = std::min(heapLow_, HeapBytesInUse());
    // Zero means no interval has begun: the first frame starts one and prints nothing.
    if (resourcesReported_ == 0) resourcesReported_ = now;
    if (now - resourcesReported_ >= uint64_t{options_.ResourcesEvery} * 1000000000) {
      std::printf("%s\n", ResourceReport(heapLow_, consoleLines.Count()).c_str());
      std::fflush(stdout);
      resourcesReported_ = now;
      heapLow_ = SIZE_MAX;
    }
  }
  const bool last = options_.Frames && framesDrawn_ >= *options_.Frames;
  // Without a frame count every frame overwrites the file, so the last one
  // drawn before close stays.
  if (!options_.Screenshot.empty() && (last || !options_.Frames)) {
    std::string error;
    if (!SaveScreenshot(options_.Screenshot, clientWidth, clientHeight, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      failed_ = true;
    }
  }
  return last;
}

void TRunAutomation::AtClose(const TFirstPersonCamera* camera, const TStringList* consoleLines) {
  if (options_.ReportCamera && camera)
    std::printf("camera %.4f %.4f %.4f pitch %.4f yaw %.4f\n", camera->Position.x, camera->Position.y,
                camera->Position.z, camera->Pitch, camera->Yaw);
  DumpConsole(consoleLines);
  if (options_.ReportVSync) std::printf("swap_interval %d\n", GetSwapInterval());
  if (options_.Bench) std::printf("%s\n", stats_.Report().c_str());
  if (options_.CheckGL) std::printf("gl_errors %llu\n", static_cast<unsigned long long>(glErrors_));
  // When no frame followed the last line, heapLow_ is still SIZE_MAX and the minimum is the heap
  // in use now.
  if (options_.ResourcesEvery && consoleLines)
    std::printf("%s\n", ResourceReport(std::min(heapLow_, HeapBytesInUse()), consoleLines->Count()).c_str());
}

void TRunAutomation::DumpConsole(const TStringList* consoleLines) {
  if (options_.DumpConsole.empty() || !consoleLines || dumped_) return;
  // Set before the write, so a failed dump is not tried again at close.
  dumped_ = true;
  std::string message;
  if (!consoleLines->SaveToFile(options_.DumpConsole, &message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    failed_ = true;
  }
}

}  // namespace halvane
