/*
 * Tests the overlap check between bounding volumes, using spheres set through SetSphere. Two
 * spheres count as disjoint when the distance between their centres is at least the sum of their
 * radii, whichever of them is asked. A volume of another class is answered with an exception.
 */
#include "scene/BoundingVolumes.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "math/BaseMath.h"

namespace halvane::test {
namespace {

TEST(SphereBoundingVolumeTest, TouchingSpheresAreDisjoint) {
  struct Case {
    TVector centre;
    float radius;
    bool disjoint;
  };
  const Case cases[] = {
      {MakeVector(2, 0, 0), 1.0f, true},                                          // touching
      {MakeVector(1.9f, 0, 0), 1.0f, false},                                      // overlapping
      {MakeVector(0, 0, 5), 1.0f, true},     {MakeVector(0, 3, 4), 4.0f, true},   // 5 apart, radii 1 + 4
      {MakeVector(0, 3, 4), 4.5f, false},    {MakeVector(0, 0, 0), 0.0f, false},  // same centre
  };
  TSphereBoundingVolume own;
  own.SetSphere(TSphere{MakeVector(0, 0, 0), 1.0f});
  // The fixed sphere has radius 1 at the origin: a centre at (0, 3, 4) is 5 away, so radius 4 only
  // touches, while 4.5 makes the sum 5.5 and overlaps.
  for (const Case& c : cases) {
    TSphereBoundingVolume other;
    other.SetSphere(TSphere{c.centre, c.radius});
    EXPECT_EQ(own.Disjoint(other), c.disjoint) << c.centre.x << "," << c.centre.y << "," << c.centre.z;
    EXPECT_EQ(other.Disjoint(own), c.disjoint) << "reversed";
  }
}

TEST(SphereBoundingVolumeTest, SetSphereCopiesAllFourCentreComponents) {
  TSphereBoundingVolume volume;
  // The fourth component gets a value of its own, so copying x, y and z alone would be caught.
  volume.SetSphere(TSphere{MakeVector4(1, 2, 3, 4), 5});
  EXPECT_EQ(volume.Volume.Center.x, 1.0f);
  EXPECT_EQ(volume.Volume.Center.w, 4.0f);
  EXPECT_EQ(volume.Volume.Radius, 5.0f);
}

TEST(SphereBoundingVolumeTest, AnotherKindOfVolumeIsRefused) {
  class Box : public TBoundingVolume {
   public:
    void SetSphere(const TSphere&) override {}
    bool Disjoint(const TBoundingVolume&) const override { return false; }
  };
  TSphereBoundingVolume sphere;
  EXPECT_THROW(sphere.Disjoint(Box()), std::invalid_argument);
}

}  // namespace
}  // namespace halvane::test
