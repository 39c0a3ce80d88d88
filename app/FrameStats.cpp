/*
 * Collects the times between successive frames and sums up a window of them as one line of text.
 * Frame takes a clock reading in nanoseconds, Report reads the window without changing it, and
 * Reset begins the next one in the same memory.
 */
#include "app/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace halvane {

TFrameStats::TFrameStats(size_t capacity) {
  milliseconds_.reserve(capacity);
}

void TFrameStats::Frame(uint64_t now) {
  // The first frame has no predecessor, so n frames give at most n - 1 times. The test against the
  // capacity keeps push_back from reallocating.
  if (frames_ > 0 && milliseconds_.size() < milliseconds_.capacity())
    milliseconds_.push_back(static_cast<double>(now - last_) / 1e6);
  if (frames_ == 0) first_ = now;
  last_ = now;
  ++frames_;
}

void TFrameStats::Reset() {
  milliseconds_.clear();
  first_ = last_ = frames_ = 0;
}

std::string TFrameStats::Report() const {
  const double seconds = static_cast<double>(last_ - first_) / 1e9;
  std::vector<double> sorted = milliseconds_;
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double q) {
    if (sorted.empty()) return 0.0;
    // Takes the nearest index: with 4 times, q 0.5 gives 1.5, rounded to 2, the upper of the
    // middle pair.
    const size_t i = std::min(sorted.size() - 1,
                              static_cast<size_t>(std::llround(q * static_cast<double>(sorted.size() - 1))));
    return sorted[i];
  };
  // Frames per second over the intervals between frames.
  const double fps = seconds > 0 ? static_cast<double>(frames_ - 1) / seconds : 0.0;
  char line[160];
  std::snprintf(line, sizeof line, "frames %llu seconds %.3f fps %.1f median_ms %.3f p99_ms %.3f",
                static_cast<unsigned long long>(frames_), seconds, fps, at(0.5), at(0.99));
  return line;
}

uint64_t MonotonicNanoseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace halvane
