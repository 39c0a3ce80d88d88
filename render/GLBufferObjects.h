// Vertex buffer objects of the current GL context: the entry points of GL 1.5,
// or of GL_ARB_vertex_buffer_object where only that is offered, and those of
// vertex array objects, looked up through the window system so that a
// context without them is no link error.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace halvane {

struct TGLBufferFunctions {
  PFNGLGENBUFFERSPROC GenBuffers = nullptr;
  PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
  PFNGLBINDBUFFERPROC BindBuffer = nullptr;
  PFNGLBUFFERDATAPROC BufferData = nullptr;
  PFNGLBUFFERSUBDATAPROC BufferSubData = nullptr;
};

// Fills functions for the current context; false, with functions left empty,
// when it offers no buffer objects or no context is current.
bool GetBufferFunctions(TGLBufferFunctions& functions);

// The version and extension rules alone: buffer objects are core from GL
// 1.5, and the extension offers the same calls under ARB names.
enum class TBufferSupport { None, Core, Extension };
TBufferSupport BufferSupport(const char* version, const char* extensions);

struct TGLVertexArrayFunctions {
  PFNGLGENVERTEXARRAYSPROC GenVertexArrays = nullptr;
  PFNGLDELETEVERTEXARRAYSPROC DeleteVertexArrays = nullptr;
  PFNGLBINDVERTEXARRAYPROC BindVertexArray = nullptr;
};

// As GetBufferFunctions, for vertex array objects.
bool GetVertexArrayFunctions(TGLVertexArrayFunctions& functions);

// Vertex array objects are core from GL 3.0; GL_ARB_vertex_array_object
// offers the same calls under the same names.
bool VertexArraySupport(const char* version, const char* extensions);

// Whether the current context's version is at least major.minor; false
// without a current context.
bool ContextVersionAtLeast(int major, int minor);

}  // namespace halvane
