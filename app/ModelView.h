// The view of a model of the user's own (--model, Model()): its bounding
// sphere, and a camera and view volume that show it whole whatever its scale.
// Used by the main window at start-up, by Model() and by the key that frames
// the model again.
#pragma once

#include "math/BaseTypes.h"

namespace halvane {

class TMeshASE;
class TFirstPersonCamera;
struct TFileCamera;

// A sphere about the spheres BuildBoundingVolumes gave the mesh's objects
// (in the coordinates the mesh draws in); radius 0 when nothing is drawn.
TSphere ModelSphere(const TMeshASE& mesh);

// Distance from the sphere's centre at which it just fills the height of a
// view with this vertical field of view (degrees).
double FillingDistance(double radius, double fieldOfView);

// The angles the framed view looks from: down onto the model and round it,
// so that a flat model (a floor, a plane) is not seen edge-on.
constexpr float kFramingPitch = -25.0f;
constexpr float kFramingYaw = 35.0f;

// Puts the camera at the sphere's filling distance, looking at its centre
// from kFramingPitch and kFramingYaw, and fits the clip planes to the model
// as seen from there. A model with nothing to draw changes nothing.
void FrameModel(const TMeshASE& mesh, TFirstPersonCamera& camera);

// Fits only the clip planes to the model as seen from where the camera is:
// the far plane beyond its far side with room to step back, the near one
// close enough to come near it, and not so close that depth steps show.
void FitClipPlanes(const TMeshASE& mesh, TFirstPersonCamera& camera);

// Puts the camera where the file's camera stands, looking its way (in the
// engine's Y-up coordinates), and fits the clip planes to the model.
void PlaceAtFileCamera(const TMeshASE& mesh, const TFileCamera& file, TFirstPersonCamera& camera);

}  // namespace halvane
