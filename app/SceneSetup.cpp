/*
 * Sets the GL state, loads the mesh and places the camera for a scene, with a given start view
 * taking precedence over one framed to the model.
 */
#include "app/SceneSetup.h"

#include <GL/gl.h>

#include "app/ModelView.h"
#include "ase/ASEMesh.h"
#include "scene/Camera.h"

namespace halvane {

void SetupSceneGLState() {
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
}

bool LoadSceneMesh(TMeshASE& mesh, const std::string& fileName) {
  mesh.TexturePath = "Data\\Textures\\";
  const bool loaded = mesh.Load(fileName);
  // These steps run after a failed load too; the caller learns of the failure only from the
  // result.
  mesh.UseVertexNormals = true;
  mesh.BuildBoundingVolumes();
  return loaded;
}

void SetUpSceneCamera(TFirstPersonCamera& camera, int width, int height) {
  camera.Position = MakeVector(0, 2, 0);
  camera.ViewVolume.ViewportWidth = width;
  camera.ViewVolume.ViewportHeight = height;
  camera.ViewVolume.FarClip = 50.0;
}

void PlaceStartCamera(TFirstPersonCamera& camera, const TStartCamera& start) {
  camera.Position = MakeVector(start.X, start.Y, start.Z);
  camera.Pitch = start.Pitch;
  camera.Yaw = start.Yaw;
}

void PlaceModelCamera(const TMeshASE& mesh, TFirstPersonCamera& camera,
                      const std::optional<TStartCamera>& start) {
  if (!start) {
    FrameModel(mesh, camera);
    return;
  }
  PlaceStartCamera(camera, *start);
  // Comes after the placing, since the clip planes are fitted from where the camera now stands,
  // replacing the fixed far plane.
  FitClipPlanes(mesh, camera);
}

}  // namespace halvane
