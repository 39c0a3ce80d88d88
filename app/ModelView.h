// The start view of a model of the user's own (--model): its bounding sphere,
// and a camera and view volume that show it whole whatever its scale. Used
// by the main window at start-up.
#pragma once

#include "math/BaseTypes.h"

namespace halvane {

class TMeshASE;
class TFirstPersonCamera;

// A sphere about the spheres BuildBoundingVolumes gave the mesh's objects
// (in the coordinates the mesh draws in); radius 0 when nothing is drawn.
TSphere ModelSphere(const TMeshASE& mesh);

// Distance from the sphere's centre at which it just fills the height of a
// view with this vertical field of view (degrees).
double FillingDistance(double radius, double fieldOfView);

// Moves the clip planes so that the whole sphere lies between them as seen
// from its filling distance (the far one never comes nearer than it was),
// and with placeCamera puts the camera there on the sphere's +z side,
// looking down -z, level. A model with nothing to draw changes nothing.
void FitViewToModel(const TMeshASE& mesh, TFirstPersonCamera& camera, bool placeCamera);

}  // namespace halvane
