/*
 * Places a camera around a point ahead of it, with axes computed from yaw and pitch alone, so roll
 * has no effect here. The pivot is not stored: Pivot derives it from the camera and distance_, the
 * one value kept between calls. Orbit and Zoom therefore take it first, change the angles or the
 * distance, then set the eye back from it.
 */
#include "scene/OrbitCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvane {

namespace {

constexpr double kRadians = std::numbers::pi / 180;

// The camera's right and up in the world, from its yaw and pitch.
TVector RightOf(const TFirstPersonCamera& camera) {
  const double yaw = camera.Yaw * kRadians;
  return MakeVector(static_cast<float>(std::cos(yaw)), 0, static_cast<float>(-std::sin(yaw)));
}

TVector UpOf(const TFirstPersonCamera& camera) {
  const double yaw = camera.Yaw * kRadians, pitch = camera.Pitch * kRadians;
  return MakeVector(static_cast<float>(std::sin(pitch) * std::sin(yaw)), static_cast<float>(std::cos(pitch)),
                    static_cast<float>(std::sin(pitch) * std::cos(yaw)));
}

TVector Along(const TVector& from, const TVector& direction, double amount) {
  return MakeVector(static_cast<float>(from.x + direction.x * amount),
                    static_cast<float>(from.y + direction.y * amount),
                    static_cast<float>(from.z + direction.z * amount));
}

}  // namespace

TVector ViewDirection(const TFirstPersonCamera& camera) {
  const double yaw = camera.Yaw * kRadians, pitch = camera.Pitch * kRadians;
  return MakeVector(static_cast<float>(-std::cos(pitch) * std::sin(yaw)), static_cast<float>(std::sin(pitch)),
                    static_cast<float>(-std::cos(pitch) * std::cos(yaw)));
}

void TOrbitControl::SetPivotDistance(double distance) {
  // A pivot at the eye or behind it would turn the camera on the spot.
  if (distance > 0 && std::isfinite(distance)) distance_ = distance;
}

TVector TOrbitControl::Pivot(const TFirstPersonCamera& camera) const {
  return Along(camera.Position, ViewDirection(camera), distance_);
}

void TOrbitControl::Orbit(TFirstPersonCamera& camera, float dx, float dy) const {
  const TVector pivot = Pivot(camera);
  // Wraps yaw into -180..180 without changing the direction: from 170, a drag of -40 pixels gives
  // 190, stored as -170.
  camera.Yaw = std::remainder(camera.Yaw - dx * kDegreesPerPixel, 360.0f);
  camera.Pitch = std::clamp(camera.Pitch - dy * kDegreesPerPixel, -kPitchLimit, kPitchLimit);
  camera.Position = Along(pivot, ViewDirection(camera), -distance_);
}

void TOrbitControl::Zoom(TFirstPersonCamera& camera, int steps) {
  const TVector pivot = Pivot(camera);
  // From 10, two steps give 8.1. A product that underflows to 0 or overflows is refused by
  // SetPivotDistance, and the eye stays at the old distance.
  SetPivotDistance(distance_ * std::pow(kZoomStep, steps));
  camera.Position = Along(pivot, ViewDirection(camera), -distance_);
}

void TOrbitControl::Pan(TFirstPersonCamera& camera, float dx, float dy, int viewportHeight) const {
  if (viewportHeight <= 0) return;
  // The height of the view at the pivot's distance, spread over its pixels.
  const double unitsPerPixel =
      2 * distance_ * std::tan(camera.ViewVolume.FieldOfView / 2 * kRadians) / viewportHeight;
  // With a 90 degree field of view, distance 10 and height 500, a pixel is 0.04 units, so dx = 25
  // shifts the eye one unit left. The pivot follows, being derived from the eye.
  const TVector moved = Along(camera.Position, RightOf(camera), -dx * unitsPerPixel);
  camera.Position = Along(moved, UpOf(camera), dy * unitsPerPixel);
}

}  // namespace halvane
