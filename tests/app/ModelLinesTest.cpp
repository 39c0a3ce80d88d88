// The viewer's line drawings built from a document: each side of a face
// once, faces with a corner outside the vertex list left out, and a grid
// and axes only where there is something to measure.
#include "app/ModelLines.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

namespace halvane::test {
namespace {

void AddObject(TASEFile& file, std::vector<TVector3> vertices, std::vector<TASEFace> faces) {
  auto object = std::make_unique<TASEGeomObject>();
  object->Mesh = std::make_unique<TASEMesh>();
  object->Mesh->VertexList = std::make_unique<TASEMeshVertexList>();
  object->Mesh->VertexList->Vertices = std::move(vertices);
  object->Mesh->FaceList = std::make_unique<TASEMeshFaceList>();
  object->Mesh->FaceList->Faces = std::move(faces);
  file.GeomObjects.push_back(std::move(object));
}

TASEFace Face(int32_t a, int32_t b, int32_t c) {
  TASEFace face;
  face.A = a;
  face.B = b;
  face.C = c;
  return face;
}

TEST(ModelLines, SharedSidesOnceAndBadFacesLeftOut) {
  TASEFile file;
  // A square of two triangles (five sides, the diagonal shared), written
  // the other way round in the second, and a face naming vertex 9 of four.
  AddObject(file, {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 1}},
            {Face(0, 1, 2), Face(0, 2, 3), Face(2, 0, 3), Face(0, 1, 9)});
  TModelLines lines;
  lines.Build(file);
  EXPECT_EQ(lines.EdgeLines.size(), 5u * 6);
  EXPECT_EQ(
      (std::vector<float>{lines.Low.x, lines.Low.y, lines.Low.z, lines.High.x, lines.High.y, lines.High.z}),
      (std::vector<float>{0, 0, 0, 4, 2, 1}));
  // Four units across: steps of one (twenty cells would be 0.3), the grid in
  // the plane of the lowest vertex, the axes as long as the model is wide.
  EXPECT_EQ(lines.GridStep, 1.0f);
  ASSERT_FALSE(lines.GridLines.empty());
  for (size_t i = 2; i < lines.GridLines.size(); i += 3) EXPECT_EQ(lines.GridLines[i], 0.0f);
  EXPECT_EQ(lines.AxisLines, (std::vector<float>{0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 4}));
}

TEST(ModelLines, NothingToMeasureGivesNoGridOrAxes) {
  struct Case {
    const char* name;
    std::vector<TVector3> vertices;
    std::vector<TASEFace> faces;
    size_t edges;
  };
  const Case cases[] = {
      {"no faces", {{0, 0, 0}}, {}, 0},
      {"every corner at one point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {Face(0, 1, 2)}, 3},
      {"wider than a float can hold", {{-FLT_MAX, 0, 0}, {FLT_MAX, 0, 0}, {0, 1, 0}}, {Face(0, 1, 2)}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TASEFile file;
    AddObject(file, c.vertices, c.faces);
    TModelLines lines;
    lines.Build(file);
    EXPECT_EQ(lines.EdgeLines.size(), c.edges * 6);
    EXPECT_TRUE(lines.GridLines.empty());
    EXPECT_TRUE(lines.AxisLines.empty());
  }
}

}  // namespace
}  // namespace halvane::test
