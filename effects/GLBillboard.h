// TBillboard: a square, textured, coloured quad turned to face the camera,
// the drawing primitive of the particle systems (each particle owns one).
// It has no orientation of its own: the camera supplies the rotation.
#pragma once

#include <memory>
#include <span>

#include "math/BaseMath.h"
#include "scene/Base3DObject.h"
#include "ui/GLTexture.h"

namespace halvane {

// One corner of a billboard's quad, placed as Draw places it, for drawing
// many billboards from one vertex array.
struct TBillboardCorner {
  float s, t;        // texture coordinate
  float r, g, b, a;  // Color
  float x, y, z, w;  // the camera's billboard matrix times (Position + corner)
};

class TBillboard : public TBaseObject {
 public:
  TBillboard();  // with a new, empty texture of its own
  // Without a texture of its own: Texture refers to shared, owned elsewhere.
  explicit TBillboard(TTexture& shared);

  // Call after the inherited BeginDraw (glPushMatrix): multiplies the
  // camera's billboard matrix onto the model-view matrix, translates by
  // Position (so Position turns with the camera), draws the quad of
  // half-edge Size in Color, additively blended with Texture when there is
  // one, and pops the matrix BeginDraw pushed. Blending stays on and the
  // texture stays bound afterwards.
  void Draw(TCamera& Camera) override;

  // The four corners of the quad in drawing order, the camera's billboard
  // matrix applied (with the matrix Draw multiplies onto the model-view
  // matrix, drawn under the matrix Draw starts from, they give its picture).
  void GetCorners(const TMatrix& BillboardMatrix, std::span<TBillboardCorner, 4> Corners) const;

  TColorRGBA Color = MakeColor(1.0f, 1.0f, 1.0f, 0.5f);  // modulates the texture
  float Size = 0.0f;                                     // half the edge length
  TVector Position = MakeVector(0, 0, 0);
  TTexture* Texture = nullptr;  // borrowed unless it is the billboard's own; null draws untextured

 private:
  std::unique_ptr<TTexture> ownTexture_;
};

}  // namespace halvane
