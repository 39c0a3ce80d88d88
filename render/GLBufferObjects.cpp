#include "render/GLBufferObjects.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace halvane {

namespace {

// The extension list holds name as a whole word.
bool HasExtension(const char* extensions, const char* name) {
  const size_t length = std::strlen(name);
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

}  // namespace

TBufferSupport BufferSupport(const char* version, const char* extensions) {
  int major = 0, minor = 0;
  if (version != nullptr && std::sscanf(version, "%d.%d", &major, &minor) == 2 &&
      (major > 1 || (major == 1 && minor >= 5)))
    return TBufferSupport::Core;
  if (extensions != nullptr && HasExtension(extensions, "GL_ARB_vertex_buffer_object"))
    return TBufferSupport::Extension;
  return TBufferSupport::None;
}

bool GetBufferFunctions(TGLBufferFunctions& functions) {
  functions = {};
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  const TBufferSupport support = BufferSupport(version, extensions);
  if (support == TBufferSupport::None) return false;
  const bool core = support == TBufferSupport::Core;
  TGLBufferFunctions found;
  if (Look(found.GenBuffers, core ? "glGenBuffers" : "glGenBuffersARB") &&
      Look(found.DeleteBuffers, core ? "glDeleteBuffers" : "glDeleteBuffersARB") &&
      Look(found.BindBuffer, core ? "glBindBuffer" : "glBindBufferARB") &&
      Look(found.BufferData, core ? "glBufferData" : "glBufferDataARB"))
    functions = found;
  return functions.GenBuffers != nullptr;
}

}  // namespace halvane
