// The start view of a model of one's own: the sphere about its objects and a
// camera and clip planes that show it whole at any scale.
#include <gtest/gtest.h>

#include <cmath>

#include "app/ModelView.h"
#include "ase/ASEMesh.h"
#include "math/BaseMath.h"
#include "scene/Camera.h"

namespace halvane::test {
namespace {

// A model whose objects carry the given spheres, as BuildBoundingVolumes leaves them.
void AddObject(TMeshASE& mesh, TVector center, float radius, bool inGroup = false) {
  auto object = std::make_unique<TASEGeomObject>();
  auto volume = std::make_unique<TSphereBoundingVolume>();
  volume->SetSphere({center, radius});
  object->BoundingVolume = std::move(volume);
  if (!inGroup) {
    mesh.ASEFile->GeomObjects.push_back(std::move(object));
    return;
  }
  if (mesh.ASEFile->Groups.empty()) mesh.ASEFile->Groups.push_back(std::make_unique<TASEGroup>());
  mesh.ASEFile->Groups.back()->GeomObjects.push_back(std::move(object));
}

TEST(ModelView, SphereEnclosesEveryObjectTopLevelAndGrouped) {
  TMeshASE mesh;
  AddObject(mesh, MakeVector(-2, 0, 0), 1);
  AddObject(mesh, MakeVector(3, 0, 0), 1, true);
  AddObject(mesh, MakeVector(50, 50, 50), 0);  // an object with nothing to draw does not count
  const TSphere sphere = ModelSphere(mesh);
  EXPECT_FLOAT_EQ(sphere.Center.x, 0.5f);
  EXPECT_FLOAT_EQ(sphere.Center.y, 0.0f);
  EXPECT_FLOAT_EQ(sphere.Radius, 3.5f);
}

TEST(ModelView, CameraSeesTheWholeSphereAtAnyScale) {
  for (const float radius : {0.01f, 1.0f, 1000.0f}) {
    SCOPED_TRACE(radius);
    TMeshASE mesh;
    AddObject(mesh, MakeVector(1, 2, 3), radius);
    TFirstPersonCamera camera;
    camera.ViewVolume.FarClip = 50;
    camera.Pitch = 10;
    FitViewToModel(mesh, camera, true);
    const double distance = FillingDistance(radius, 30);
    EXPECT_NEAR(distance, radius / std::sin(15 * M_PI / 180), 1e-6 * radius);
    EXPECT_FLOAT_EQ(camera.Position.x, 1);
    EXPECT_FLOAT_EQ(camera.Position.y, 2);
    EXPECT_NEAR(camera.Position.z, 3 + distance, 1e-5 * (3 + distance));
    EXPECT_EQ(camera.Pitch, 0);
    EXPECT_EQ(camera.Yaw, 0);
    // The sphere's near point lies beyond the near plane, its far point before the far plane.
    EXPECT_LT(camera.ViewVolume.NearClip, distance - radius);
    EXPECT_GT(camera.ViewVolume.FarClip, distance + radius);
    EXPECT_LE(camera.ViewVolume.NearClip, 1.0);
    EXPECT_GE(camera.ViewVolume.FarClip, 50.0);
  }
}

TEST(ModelView, WithoutPlacingOnlyTheClipPlanesMoveAndAnEmptyModelChangesNothing) {
  TMeshASE mesh;
  TFirstPersonCamera camera;
  camera.Position = MakeVector(4, 5, 6);
  FitViewToModel(mesh, camera, true);
  EXPECT_EQ(camera.Position.z, 6);
  EXPECT_EQ(camera.ViewVolume.NearClip, 1.0);
  AddObject(mesh, MakeVector(0, 0, 0), 500);
  FitViewToModel(mesh, camera, false);
  EXPECT_EQ(camera.Position.z, 6);
  EXPECT_GT(camera.ViewVolume.FarClip, FillingDistance(500, 30) + 500);
}

}  // namespace
}  // namespace halvane::test
