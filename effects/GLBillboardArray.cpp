/*
 * Hands billboard corners to GL as interleaved arrays, through a vertex array object and its
 * buffer or straight from memory. A caller fills the span from Corners, calls BeginDraw with the
 * same count, issues its draws, then calls EndDraw. The first BeginDraw settles the route, and
 * vertexArray_ tells later calls which one is in use.
 */
#include "effects/GLBillboardArray.h"

#include <GL/gl.h>

namespace halvane {

namespace {

constexpr GLsizei kStride = sizeof(TBillboardCorner);

}  // namespace

TBillboardArray::~TBillboardArray() {
  if (vertexArray_ != 0) arrays_.DeleteVertexArrays(1, &vertexArray_);
  if (buffer_ != 0) buffers_.DeleteBuffers(1, &buffer_);
}

std::span<TBillboardCorner> TBillboardArray::Corners(size_t count) {
  // The vector never shrinks; growing it can move the corners, which invalidates spans handed out
  // earlier.
  if (corners_.size() < count * 4) corners_.resize(count * 4);
  return {corners_.data(), count * 4};
}

void TBillboardArray::PointAt(std::uintptr_t first) {
  const auto at = [first](size_t offset) { return reinterpret_cast<const void*>(first + offset); };
  glTexCoordPointer(2, GL_FLOAT, kStride, at(offsetof(TBillboardCorner, s)));
  glColorPointer(4, GL_FLOAT, kStride, at(offsetof(TBillboardCorner, r)));
  glVertexPointer(4, GL_FLOAT, kStride, at(offsetof(TBillboardCorner, x)));
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
}

void TBillboardArray::MakeObjects(bool useObjects) {
  // Set before the checks, so a context without the functions is asked only once.
  madeObjects_ = true;
  if (!useObjects || !GetBufferFunctions(buffers_) || !GetVertexArrayFunctions(arrays_)) return;
  buffers_.GenBuffers(1, &buffer_);
  arrays_.GenVertexArrays(1, &vertexArray_);
  arrays_.BindVertexArray(vertexArray_);
  buffers_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
  // Each pointer records the buffer bound at this moment, so the bind must come first; unbinding
  // it afterwards leaves them intact.
  PointAt(0);
  buffers_.BindBuffer(GL_ARRAY_BUFFER, 0);
  arrays_.BindVertexArray(0);
}

void TBillboardArray::BeginDraw(size_t count, bool useObjects) {
  if (!madeObjects_) MakeObjects(useObjects);
  if (vertexArray_ == 0) {
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    // The address is taken anew for each draw because Corners may have moved the vector.
    PointAt(reinterpret_cast<std::uintptr_t>(corners_.data()));
    return;
  }
  // Saving and restoring the client state costs more than a small draw; the
  // vertex array object keeps its pointers into the buffer, which only
  // takes the corners (its store is made again only to grow).
  arrays_.BindVertexArray(vertexArray_);
  buffers_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
  const size_t corners = count * 4;
  // Going from 30 to 40 billboards makes a store of 160 corners; a later 30 overwrites the first
  // 120.
  if (corners > bufferCorners_) {
    buffers_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners * sizeof(TBillboardCorner)),
                        corners_.data(), GL_STREAM_DRAW);
    bufferCorners_ = corners;
  } else {
    buffers_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(corners * sizeof(TBillboardCorner)),
                           corners_.data());
  }
  buffers_.BindBuffer(GL_ARRAY_BUFFER, 0);
}

void TBillboardArray::EndDraw() {
  if (vertexArray_ == 0)
    glPopClientAttrib();
  else
    arrays_.BindVertexArray(0);
}

}  // namespace halvane
