// The start view of a model of one's own: the sphere about its objects and a
// camera and clip planes that show it whole at any scale.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>

#include "app/ModelView.h"
#include "ase/ASEMesh.h"
#include "ase/FileCamera.h"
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

// The file's camera, in Z-up file coordinates, stands where it stands turned
// Y-up and looks its way: yaw positive turns left of -z, pitch up.
TEST(ModelView, TheFilesCameraGivesThePositionAndAngles) {
  const struct {
    TVector3 forward;
    float pitch, yaw;
  } cases[] = {
      {{0, 1, 0}, 0, 0},     // the file's +y is the engine's -z
      {{1, 0, 0}, 0, -90},   // +x: turned right
      {{-1, 0, 0}, 0, 90},   // -x: turned left
      {{0, 1, -1}, -45, 0},  // down
      {{0, 0, 2}, 90, 0},    // straight up, any length
  };
  for (const auto& c : cases) {
    TMeshASE mesh;
    AddObject(mesh, MakeVector(0, 0, 0), 10);
    TFirstPersonCamera camera;
    PlaceAtFileCamera(mesh, TFileCamera{{1, 2, 3}, c.forward}, camera);
    EXPECT_FLOAT_EQ(camera.Position.x, 1);
    EXPECT_FLOAT_EQ(camera.Position.y, 3);
    EXPECT_FLOAT_EQ(camera.Position.z, -2);
    EXPECT_NEAR(camera.Pitch, c.pitch, 1e-4) << c.forward.x << c.forward.y << c.forward.z;
    EXPECT_NEAR(camera.Yaw, c.yaw, 1e-4) << c.forward.x << c.forward.y << c.forward.z;
    EXPECT_GT(camera.ViewVolume.FarClip, 10 + std::sqrt(14.0)) << "the planes fit the model";
  }
}

// The first camera's node transform: its fourth row is where it stands, its
// third row the axis it looks against; a target's transform after it and
// later cameras do not count, and a file without one has none.
TEST(ModelView, TheFirstCameraOfAFileIsRead) {
  const std::string path = ::testing::TempDir() + "/camera.ase";
  std::ofstream(path) << "*GEOMOBJECT { *NODE_NAME \"Box\" }\n"
                         "*CAMERAOBJECT { *NODE_NAME \"Cam\" *CAMERA_TYPE Target\n"
                         "  *NODE_TM { *TM_ROW0 1 0 0 *TM_ROW1 0 0 1 *TM_ROW2 0 -1 0 *TM_ROW3 4 -50 6 }\n"
                         "  *NODE_TM { *TM_ROW3 4 0 6 } }\n"
                         "*CAMERAOBJECT { *NODE_TM { *TM_ROW3 9 9 9 } }\n";
  const std::optional<TFileCamera> camera = ReadFirstCamera(path);
  ASSERT_TRUE(camera.has_value());
  EXPECT_EQ(camera->Position.x, 4);
  EXPECT_EQ(camera->Position.y, -50);
  EXPECT_EQ(camera->Position.z, 6);
  EXPECT_EQ(camera->Forward.x, 0);
  EXPECT_EQ(camera->Forward.y, 1) << "towards the target";
  EXPECT_EQ(camera->Forward.z, 0);
  std::ofstream(path) << "*GEOMOBJECT { *NODE_NAME \"Box\" }\n";
  EXPECT_FALSE(ReadFirstCamera(path).has_value());
  std::ofstream(path) << "*CAMERAOBJECT { *NODE_TM { *TM_ROW3 x";
  EXPECT_FALSE(ReadFirstCamera(path).has_value());
  EXPECT_FALSE(ReadFirstCamera(path + ".none").has_value());
}

}  // namespace
}  // namespace halvane::test
