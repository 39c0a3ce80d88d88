/*
 * Decides from the current context's version and extension strings whether buffer objects and
 * vertex arrays are offered, and only then looks up their entry points. The string rules take
 * plain arguments and need no context; the Get functions feed them what glGetString returns.
 * Function tables are filled completely or left empty, so a caller can test a single pointer. The
 * entry points belong to the context that was current during the lookup.
 */
#include "render/GLBufferObjects.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace halvane {

namespace {

// The extension list holds name as a whole word.
bool HasExtension(const char* extensions, const char* name) {
  const size_t length = std::strlen(name);
  // A bare strstr would also accept a longer name that merely contains this one, so both
  // neighbours must be a blank or an end of the list. The search goes on past a partial match.
  for (const char* at = extensions; (at = std::strstr(at, name)) != nullptr; at += length) {
    const bool starts = at == extensions || at[-1] == ' ';
    const bool ends = at[length] == ' ' || at[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

template <class T>
bool Look(T& entry, const char* name) {
  entry = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
  return entry != nullptr;
}

// The version string starts with at least major.minor.
bool VersionAtLeast(const char* version, int wantMajor, int wantMinor) {
  // "2.1 Mesa" reads as 2 and 1. The minor number counts only when the majors are equal, so 3.0
  // satisfies 1.5. Text that does not begin with a number fails.
  int major = 0, minor = 0;
  return version != nullptr && std::sscanf(version, "%d.%d", &major, &minor) == 2 &&
         (major > wantMajor || (major == wantMajor && minor >= wantMinor));
}

const char* ContextString(GLenum name) {
  return reinterpret_cast<const char*>(glGetString(name));
}

}  // namespace

TBufferSupport BufferSupport(const char* version, const char* extensions) {
  if (VersionAtLeast(version, 1, 5)) return TBufferSupport::Core;
  if (extensions != nullptr && HasExtension(extensions, "GL_ARB_vertex_buffer_object"))
    return TBufferSupport::Extension;
  return TBufferSupport::None;
}

bool GetBufferFunctions(TGLBufferFunctions& functions) {
  functions = {};
  // The strings are checked first because a window system may return a non-null address for a
  // function the context does not support.
  const TBufferSupport support = BufferSupport(ContextString(GL_VERSION), ContextString(GL_EXTENSIONS));
  if (support == TBufferSupport::None) return false;
  const bool core = support == TBufferSupport::Core;
  // Lookups go into a local table, so one missing entry point leaves the caller's table empty.
  TGLBufferFunctions found;
  if (Look(found.GenBuffers, core ? "glGenBuffers" : "glGenBuffersARB") &&
      Look(found.DeleteBuffers, core ? "glDeleteBuffers" : "glDeleteBuffersARB") &&
      Look(found.BindBuffer, core ? "glBindBuffer" : "glBindBufferARB") &&
      Look(found.BufferData, core ? "glBufferData" : "glBufferDataARB") &&
      Look(found.BufferSubData, core ? "glBufferSubData" : "glBufferSubDataARB"))
    functions = found;
  return functions.GenBuffers != nullptr;
}

bool VertexArraySupport(const char* version, const char* extensions) {
  return VersionAtLeast(version, 3, 0) ||
         (extensions != nullptr && HasExtension(extensions, "GL_ARB_vertex_array_object"));
}

bool ContextVersionAtLeast(int major, int minor) {
  return VersionAtLeast(ContextString(GL_VERSION), major, minor);
}

bool GetVertexArrayFunctions(TGLVertexArrayFunctions& functions) {
  functions = {};
  if (!VertexArraySupport(ContextString(GL_VERSION), ContextString(GL_EXTENSIONS))) return false;
  TGLVertexArrayFunctions found;
  if (Look(found.GenVertexArrays, "glGenVertexArrays") &&
      Look(found.DeleteVertexArrays, "glDeleteVertexArrays") &&
      Look(found.BindVertexArray, "glBindVertexArray"))
    functions = found;
  return functions.GenVertexArrays != nullptr;
}

}  // namespace halvane
