/*
 * Keeps one sphere and compares it with another through squared distances, so no square root is
 * taken.
 */
#include "scene/BoundingVolumes.h"

#include <stdexcept>

#include "math/BaseMath.h"

namespace halvane {

void TSphereBoundingVolume::SetSphere(const TSphere& S) {
  Volume = S;
}

bool TSphereBoundingVolume::Disjoint(const TBoundingVolume& Other) const {
  const auto* sphere = dynamic_cast<const TSphereBoundingVolume*>(&Other);
  if (!sphere)
    throw std::invalid_argument("A sphere volume can only be tested against another sphere volume");
  // Radii 1 and 2 give reach 3, so a squared distance of 9 is disjoint.
  const long double reach = static_cast<long double>(Volume.Radius) + sphere->Volume.Radius;
  return reach * reach <= DistanceSquared(Volume.Center, sphere->Volume.Center);
}

}  // namespace halvane
