// The process's heap settings for drawing on a software GL driver: the
// program sets them first thing, and the frame benchmarks do the same so that
// they measure what the program does.
#pragma once

namespace halvane {

// One malloc arena, and the memory the driver frees at the end of each frame
// kept mapped for the next. Call before anything allocates much.
void UseFrameFriendlyHeap();

}  // namespace halvane
