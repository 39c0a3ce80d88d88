#include "app/ModelView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "ase/ASEMesh.h"
#include "ase/FileCamera.h"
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

namespace {

// The clip planes for an eye at distance from the centre of a sphere of
// that radius: 24 depth bits keep a ratio of a few thousand apart.
void FitClipPlanes(const TSphere& sphere, double distance, TViewVolume& volume) {
  const double reach = distance + sphere.Radius;
  volume.FarClip = 2 * reach;
  volume.NearClip = reach / 2000;
}

}  // namespace

void FrameModel(const TMeshASE& mesh, TFirstPersonCamera& camera) {
  const TSphere sphere = ModelSphere(mesh);
  if (sphere.Radius <= 0) return;
  const double distance = FillingDistance(sphere.Radius, camera.ViewVolume.FieldOfView);
  // The camera looks down -z turned by its pitch about x, then by its yaw
  // about y; it stands back from the centre against that direction.
  const double pitch = kFramingPitch * std::numbers::pi / 180, yaw = kFramingYaw * std::numbers::pi / 180;
  const double look[3] = {-std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                          -std::cos(pitch) * std::cos(yaw)};
  camera.Position = MakeVector(static_cast<float>(sphere.Center.x - look[0] * distance),
                               static_cast<float>(sphere.Center.y - look[1] * distance),
                               static_cast<float>(sphere.Center.z - look[2] * distance));
  camera.Pitch = kFramingPitch;
  camera.Yaw = kFramingYaw;
  camera.Roll = 0;
  FitClipPlanes(sphere, distance, camera.ViewVolume);
}

void FitClipPlanes(const TMeshASE& mesh, TFirstPersonCamera& camera) {
  const TSphere sphere = ModelSphere(mesh);
  if (sphere.Radius <= 0) return;
  const TVector& eye = camera.Position;
  const double dx = eye.x - sphere.Center.x, dy = eye.y - sphere.Center.y, dz = eye.z - sphere.Center.z;
  FitClipPlanes(sphere, std::sqrt(dx * dx + dy * dy + dz * dz), camera.ViewVolume);
}

void PlaceAtFileCamera(const TMeshASE& mesh, const TFileCamera& file, TFirstPersonCamera& camera) {
  // A file point (x, y, z) is drawn at (x, z, -y).
  const double f[3] = {file.Forward.x, file.Forward.z, -double{file.Forward.y}};
  const double length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  camera.Position = MakeVector(file.Position.x, file.Position.z, -file.Position.y);
  camera.Roll = 0;
  if (length > 0) {
    // The camera looks along (-cos pitch sin yaw, sin pitch, -cos pitch cos yaw).
    camera.Pitch =
        static_cast<float>(std::asin(std::clamp(f[1] / length, -1.0, 1.0)) * 180 / std::numbers::pi);
    camera.Yaw = static_cast<float>(std::atan2(-f[0], -f[2]) * 180 / std::numbers::pi);
  }
  FitClipPlanes(mesh, camera);
}

}  // namespace halvane
