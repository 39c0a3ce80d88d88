#include "render/HeapSettings.h"

#include <malloc.h>

namespace halvane {

void UseFrameFriendlyHeap() {
  // The engine runs on one thread; the GL driver's worker threads would each
  // get a heap arena of their own, whose fragments make resident memory creep
  // up over a long run. One arena keeps it flat.
  mallopt(M_ARENA_MAX, 1);
  // llvmpipe builds each frame's binned scene and vertex buffers in fresh
  // blocks and frees them when the frame is done. By default glibc hands the
  // larger blocks and the top of the heap back to the kernel at once, so
  // every frame faulted its scene memory in again, zeroed page by page: a
  // quarter of the model's frame time. Blocks up to 16 MiB now come from the
  // heap, and up to 64 MiB of free heap stays mapped.
  mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

}  // namespace halvane
