// TBillboardArray: the corners of many billboards as the vertex arrays of one
// draw, for the particle systems. Where the context has vertex buffer and
// vertex array objects the corners go into a buffer of their own, reused by
// every draw, behind a vertex array object set up once, so a draw leaves the
// caller's client state alone; elsewhere they are client arrays between a
// save and a restore of the client vertex-array state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "effects/GLBillboard.h"
#include "render/GLBufferObjects.h"

namespace halvane {

class TBillboardArray {
 public:
  TBillboardArray() = default;
  ~TBillboardArray();  // deletes the buffer and the vertex array object, in the context that made them
  TBillboardArray(const TBillboardArray&) = delete;
  TBillboardArray& operator=(const TBillboardArray&) = delete;

  // Four corners for each of count billboards. The room grows with count and
  // is kept, so a frame allocates nothing.
  std::span<TBillboardCorner> Corners(size_t count);

  // The first count billboards' corners become the vertex, colour and
  // texture-coordinate arrays, all three enabled; EndDraw gives the caller's
  // client state back. They need the default vertex array object bound and
  // no array buffer (the frame leaves neither); the first BeginDraw makes
  // the GL objects in the current context, unless useObjects is false,
  // which keeps the client arrays for good.
  void BeginDraw(size_t count, bool useObjects);
  void EndDraw();

  // Whether the draws go through the buffer and vertex array object (known
  // after the first BeginDraw).
  bool UsesVertexArrayObject() const { return vertexArray_ != 0; }

 private:
  void MakeObjects(bool useObjects);
  // Points the three arrays at corners starting at first: an address, or an
  // offset into the bound array buffer.
  static void PointAt(std::uintptr_t first);

  std::vector<TBillboardCorner> corners_;
  bool madeObjects_ = false;
  TGLBufferFunctions buffers_;
  TGLVertexArrayFunctions arrays_;
  uint32_t buffer_ = 0;
  uint32_t vertexArray_ = 0;
  size_t bufferCorners_ = 0;  // the buffer's size
};

}  // namespace halvane
