// Bounding shapes for culling and overlap tests; the one kind is a sphere.
// The ASE mesh gives each of its objects a sphere volume and tests it
// against the camera's planes.
#pragma once

#include "math/BaseTypes.h"

namespace halvane {

class TBoundingVolume {
 public:
  virtual ~TBoundingVolume() = default;
  virtual void SetSphere(const TSphere& S) = 0;
  virtual bool Disjoint(const TBoundingVolume& Other) const = 0;
};

class TSphereBoundingVolume : public TBoundingVolume {
 public:
  void SetSphere(const TSphere& S) override;  // centre (all four components) and radius
  // True when (own radius + other radius)^2 <= the squared distance of the
  // centres, so touching spheres are disjoint. Other must be a sphere volume;
  // any other kind raises std::invalid_argument.
  bool Disjoint(const TBoundingVolume& Other) const override;

  TSphere Volume;  // zero until SetSphere
};

}  // namespace halvane
