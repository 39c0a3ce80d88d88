// Orbit, zoom and pan for the model viewer: they move a first-person camera
// about a pivot that lies straight ahead of it, Distance units away, so the
// camera always looks at what it turns around and arrow-key flying (which
// keeps the pivot ahead) never makes the next drag jump. Used by the main
// window on the viewer path; the hall keeps its mouse look.
#pragma once

#include "math/BaseTypes.h"
#include "scene/Camera.h"

namespace halvane {

// The unit vector the camera looks along: with Pitch and Yaw 0 it is -z.
TVector ViewDirection(const TFirstPersonCamera& camera);

class TOrbitControl {
 public:
  // Degrees the view turns per pixel dragged.
  static constexpr float kDegreesPerPixel = 0.5f;
  // Pitch stays short of straight up or down, where yaw would lose its meaning.
  static constexpr float kPitchLimit = 89.0f;
  // Each wheel step brings the camera this much of the way nearer (or back).
  static constexpr double kZoomStep = 0.9;

  // Makes the pivot the point the camera looks at, distance units ahead.
  void SetPivotDistance(double distance);
  double PivotDistance() const { return distance_; }
  TVector Pivot(const TFirstPersonCamera& camera) const;

  // Turns the camera about the pivot as if the model were grabbed and
  // dragged by dx, dy pixels (y downward): dragging right turns it to the
  // right (its left side comes into view), dragging down tips its top
  // towards the viewer.
  void Orbit(TFirstPersonCamera& camera, float dx, float dy) const;
  // steps > 0 moves towards the pivot, each by kZoomStep of the distance.
  void Zoom(TFirstPersonCamera& camera, int steps);
  // Moves camera and pivot sideways and up so that what lies at the pivot
  // follows the pointer across a view of viewportHeight pixels.
  void Pan(TFirstPersonCamera& camera, float dx, float dy, int viewportHeight) const;

 private:
  double distance_ = 1;
};

}  // namespace halvane
