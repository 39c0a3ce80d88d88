// The figures of HalvaneTest --resources-every that do not depend on how busy
// the machine is: the heap in use by the allocator's own count, the GL
// objects alive and the console's line count. A soak run compares them
// after its warm-up to find leaks.
#pragma once

#include <cstddef>
#include <string>

namespace halvane {

// One line: "resources heap_bytes H gl_textures T gl_buffers B gl_lists L
// console_lines C", H being the lowest heap in use the caller saw over the
// interval: the GL driver's threads hold memory for the frames in flight,
// more or less with the view, and give it all back at moments between them.
// Needs a current GL context.
std::string ResourceReport(size_t heapLow, size_t consoleLines);
// Bytes handed out and not yet freed, including blocks mapped on their own,
// by the allocator's own count (AddressSanitizer's when it replaces glibc's).
size_t HeapBytesInUse();

}  // namespace halvane
