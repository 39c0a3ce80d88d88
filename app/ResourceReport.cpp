#include "app/ResourceReport.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <malloc.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count; GCC ships no header for its interface.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace halvane {

namespace {

// Names are probed one by one, as GL has no count of its objects. The program
// makes a few dozen; a leak of one per frame or per line passes this bound
// within seconds and shows as a count that keeps growing up to it.
constexpr GLuint kProbedNames = 1 << 16;

template <class IsObject>
unsigned CountNames(IsObject isObject) {
  unsigned count = 0;
  for (GLuint name = 1; name <= kProbedNames; ++name)
    if (isObject(name)) ++count;
  return count;
}

}  // namespace

size_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

std::string ResourceReport(size_t heapLow, size_t consoleLines) {
  const unsigned textures = CountNames([](GLuint n) { return glIsTexture(n) == GL_TRUE; });
  const unsigned buffers = CountNames([](GLuint n) { return glIsBuffer(n) == GL_TRUE; });
  const unsigned lists = CountNames([](GLuint n) { return glIsList(n) == GL_TRUE; });
  char line[160];
  std::snprintf(line, sizeof line,
                "resources heap_bytes %zu gl_textures %u gl_buffers %u gl_lists %u console_lines %zu",
                heapLow, textures, buffers, lists, consoleLines);
  return line;
}

}  // namespace halvane
