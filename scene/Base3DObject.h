// The drawing protocol of every scene object (BeginDraw, Update, Draw with
// the camera, EndDraw) with its update time gate, and T3DObject, which adds a
// position and three axes. Billboards, particle systems and the fire build on it.
#pragma once

#include <cstdint>

#include "math/BaseMath.h"

namespace halvane {

class TCamera;

class TBaseObject {
 public:
  TBaseObject() = default;
  virtual ~TBaseObject() = default;
  TBaseObject(const TBaseObject&) = delete;
  TBaseObject& operator=(const TBaseObject&) = delete;

  // True when the object is active and at least UpdateInterval ms have passed
  // since LastUpdate, which then becomes Time. The difference is taken in
  // unsigned 32 bits, so a wrap of the millisecond counter is harmless.
  // Subclasses call it first and update only when it reports true.
  virtual bool Update(uint32_t Time);
  virtual void BeginDraw();  // glPushMatrix
  virtual void Draw(TCamera& Camera) = 0;
  virtual void EndDraw();  // glPopMatrix

  uint32_t UpdateInterval = 0;  // ms
  uint32_t LastUpdate = 0;      // ms
  bool Active = true;
};

class T3DObject : public TBaseObject {
 public:
  // R x T read row by row: R has the axes as its columns, T translates by
  // Position. M is in the m[i][j] = element 4*i + j view of the math module.
  void GetMatrix(TMatrix& M) const;
  // Multiplies R x T onto the current GL matrix: a local point p becomes
  // R * (p + Position), moved first and then turned by the axes.
  void ApplyMatrix() const;
  void BeginDraw() override;  // glPushMatrix, then ApplyMatrix

  TVector Position = MakeVector(0, 0, 0);
  TVector AxisX = MakeVector(1, 0, 0);
  TVector AxisY = MakeVector(0, 1, 0);
  TVector AxisZ = MakeVector(0, 0, 1);
};

}  // namespace halvane
