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

// The framed camera looks at the centre from the framing angles, at the
// filling distance, and the sphere lies between the clip planes with room to
// come near it, at every scale.
TEST(ModelView, FramingLooksAtTheWholeSphereFromAboveAndToOneSideAtAnyScale) {
  for (const float radius : {0.01f, 1.0f, 1000.0f, 1e6f}) {
    SCOPED_TRACE(radius);
    TMeshASE mesh;
    AddObject(mesh, MakeVector(1, 2, 3), radius);
    TFirstPersonCamera camera;
    camera.Pitch = 10;
    camera.Roll = 5;
    FrameModel(mesh, camera);
    const double distance = FillingDistance(radius, 30);
    EXPECT_NEAR(distance, radius / std::sin(15 * M_PI / 180), 1e-6 * radius);
    EXPECT_EQ(camera.Pitch, -25.0f);
    EXPECT_EQ(camera.Yaw, 35.0f);
    EXPECT_EQ(camera.Roll, 0.0f);
    const double d[3] = {camera.Position.x - 1.0, camera.Position.y - 2.0, camera.Position.z - 3.0};
    EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), distance, 1e-5 * (distance + 4));
    EXPECT_NEAR(d[1], distance * std::sin(25 * M_PI / 180), 1e-5 * (distance + 4)) << "above the centre";
    // Yaw 35 turns the view left of -z, so the camera stands to the +x, +z side.
    EXPECT_NEAR(std::atan2(d[0], d[2]) * 180 / M_PI, 35.0, 1e-3);
    EXPECT_LT(camera.ViewVolume.NearClip, (distance - radius) / 100);
    EXPECT_GT(camera.ViewVolume.FarClip, distance + radius);
    EXPECT_LT(camera.ViewVolume.FarClip / camera.ViewVolume.NearClip, 1e4) << "depth steps stay fine";
  }
}

TEST(ModelView, ClipPlanesAloneFitFromWhereTheCameraIsAndAnEmptyModelChangesNothing) {
  TMeshASE mesh;
  TFirstPersonCamera camera;
  camera.Position = MakeVector(4, 5, 6);
  FrameModel(mesh, camera);
  FitClipPlanes(mesh, camera);
  EXPECT_EQ(camera.Position.z, 6);
  EXPECT_EQ(camera.ViewVolume.NearClip, 1.0);
  EXPECT_EQ(camera.ViewVolume.FarClip, 100.0);
  AddObject(mesh, MakeVector(0, 0, -3000), 500);
  FitClipPlanes(mesh, camera);
  EXPECT_EQ(camera.Position.z, 6);
  EXPECT_EQ(camera.Pitch, 0);
  EXPECT_GT(camera.ViewVolume.FarClip, 3506.0);
  EXPECT_LT(camera.ViewVolume.NearClip, 2500.0);
}

}  // namespace
}  // namespace halvane::test
