/*
 * Encloses a mesh's per-object spheres in one sphere, then sets a camera's clip planes and, if
 * asked, its position so that this sphere fits the view. The enclosing sphere takes two walks over
 * the same objects, first for a centre and then for the radius about it. The volumes are read as
 * stored in the mesh, so they must be built before the fit.
 */
#include "app/ModelView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "ase/ASEMesh.h"
#include "math/BaseMath.h"
#include "scene/Camera.h"

namespace halvane {

namespace {

// Objects without a sphere volume, or with a radius of zero or less, are passed over.
template <class Visit>
void ForEachSphere(const TASEFile& file, Visit&& visit) {
  const auto visitObject = [&](const TASEGeomObject& object) {
    const auto* volume = dynamic_cast<const TSphereBoundingVolume*>(object.BoundingVolume.get());
    if (volume != nullptr && volume->Volume.Radius > 0) visit(volume->Volume);
  };
  for (const auto& object : file.GeomObjects) visitObject(*object);
  for (const auto& group : file.Groups)
    for (const auto& object : group->GeomObjects) visitObject(*object);
}

}  // namespace

TSphere ModelSphere(const TMeshASE& mesh) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Starting from infinities lets the first sphere set both ends of the box.
  double low[3] = {inf, inf, inf}, high[3] = {-inf, -inf, -inf};
  bool any = false;
  ForEachSphere(*mesh.ASEFile, [&](const TSphere& s) {
    const double c[3] = {s.Center.x, s.Center.y, s.Center.z};
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], c[i] - s.Radius);
      high[i] = std::max(high[i], c[i] + s.Radius);
    }
    any = true;
  });
  TSphere result;
  if (!any) return result;
  const double center[3] = {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
  double radius = 0;
  // The radius must reach the far side of each sphere from the box's centre: spheres of radius 1
  // at x = 0 and x = 10 give centre 5 and radius 6.
  ForEachSphere(*mesh.ASEFile, [&](const TSphere& s) {
    const double dx = s.Center.x - center[0], dy = s.Center.y - center[1], dz = s.Center.z - center[2];
    radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz) + s.Radius);
  });
  result.Center =
      MakeVector(static_cast<float>(center[0]), static_cast<float>(center[1]), static_cast<float>(center[2]));
  result.Radius = static_cast<float>(radius);
  return result;
}

// The sine, not the tangent, because the view's edge touches the sphere at a right angle to its
// radius.
double FillingDistance(double radius, double fieldOfView) {
  return radius / std::sin(fieldOfView / 2 * std::numbers::pi / 180);
}

void FitViewToModel(const TMeshASE& mesh, TFirstPersonCamera& camera, bool placeCamera) {
  const TSphere sphere = ModelSphere(mesh);
  if (sphere.Radius <= 0) return;
  TViewVolume& volume = camera.ViewVolume;
  // Radius 10 and a 60 degree view give distance 20, so near is at most 5 and far at least 60.
  const double distance = FillingDistance(sphere.Radius, volume.FieldOfView);
  // The nearest point of the sphere must lie beyond the near plane; room to
  // fly back is left behind the far side.
  volume.NearClip = std::min(volume.NearClip, (distance - sphere.Radius) / 2);
  volume.FarClip = std::max(volume.FarClip, 2 * (distance + sphere.Radius));
  if (!placeCamera) return;
  camera.Position =
      MakeVector(sphere.Center.x, sphere.Center.y, static_cast<float>(sphere.Center.z + distance));
  camera.Pitch = 0;
  camera.Yaw = 0;
}

}  // namespace halvane
