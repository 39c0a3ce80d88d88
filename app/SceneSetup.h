// What the main window and halvane-render share so that a model looks the
// same in both: the fixed GL state, the mesh loaded as the program loads
// it, the camera's start and a --camera start view.
#pragma once

#include <optional>
#include <string>

#include "app/RunOptions.h"

namespace halvane {

class TMeshASE;
class TFirstPersonCamera;

// Depth test, no lighting, 2D textures modulated by the colour, blending.
void SetupSceneGLState();

// The model file, by the rules the caller set in mesh.Kind, with the
// textures from Data\Textures\ (or beside it, or in the mesh's further
// folders), vertex normals and a bounding sphere per object; as
// TMeshASE::Load, false with LoadError set when reading fails.
bool LoadSceneMesh(TMeshASE& mesh, const std::string& fileName);

// The camera at eye height at the origin, a width x height viewport and the
// far plane at 50 units, as every run starts.
void SetUpSceneCamera(TFirstPersonCamera& camera, int width, int height);

void PlaceStartCamera(TFirstPersonCamera& camera, const TStartCamera& start);

// The first view of a model of the user's own: from start when given, with
// the clip planes fitted to the model from there, else framed whole.
void PlaceModelCamera(const TMeshASE& mesh, TFirstPersonCamera& camera,
                      const std::optional<TStartCamera>& start);

}  // namespace halvane
