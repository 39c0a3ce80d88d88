// Frame-time statistics for HalvaneTest --bench: one line with the frame
// count, the seconds, the frames per second and the median and 99th
// percentile frame times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvane {

class TFrameStats {
 public:
  // Room for this many frame times is made once, so that recording a frame
  // allocates nothing; frames past it still count but keep no time.
  explicit TFrameStats(size_t capacity);
  void Frame(uint64_t nowNanoseconds);
  std::string Report() const;
  // Starts a new window of frames; the room stays.
  void Reset();
  // Nanoseconds from the window's first frame to its last.
  uint64_t Span() const { return last_ - first_; }

 private:
  std::vector<double> milliseconds_;
  uint64_t first_ = 0;
  uint64_t last_ = 0;
  uint64_t frames_ = 0;
};

uint64_t MonotonicNanoseconds();

}  // namespace halvane
