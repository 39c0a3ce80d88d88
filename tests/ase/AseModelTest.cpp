// The embedding interface of the ASE reader: the document copied into plain
// values, objects of groups after the others, materials by number, the bounds,
// and failures reported by result.
#include <gtest/gtest.h>

#include <fstream>

#include "halvane/ase.h"
#include "tests/ase/ASETestText.h"
#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

// Each call writes to the same path, so a later model replaces the earlier one. The temporary
// stream is closed at the end of its statement, so the file is complete before the path is
// returned.
std::string WriteModel(const std::string& text) {
  const std::string path = TempDir() + "/model.ase";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Vertex 0 is the lowest corner of the bounds, but the highest corner belongs to no single vertex:
// x = 3 comes from vertex 1, y = 1 and z = 4 from vertex 2.
const char* const kTriangle = R"(
		*MESH_VERTEX_LIST {
			*MESH_VERTEX    0	-1.0000	-2.0000	0.0000
			*MESH_VERTEX    1	3.0000	-1.0000	0.5000
			*MESH_VERTEX    2	-1.0000	1.0000	4.0000
		}
		*MESH_FACE_LIST {
			*MESH_FACE    0:    A:    0 B:    1 C:    2 AB:    1 BC:    1 CA:    0	 *MESH_SMOOTHING 1 	*MESH_MTLID 2
		})";

class AseModelTest : public ASETest {};

TEST_F(AseModelTest, ObjectsMaterialsAndBounds) {
  // The list declares three materials but defines only 0 and 2, and material 2 declares two
  // sub-materials but defines only 1, so numbers and positions differ at both levels.
  const std::string text = std::string(R"(*3DSMAX_ASCIIEXPORT 200
*MATERIAL_LIST {
	*MATERIAL_COUNT 3
	*MATERIAL 0 {
		*MATERIAL_NAME "Stone"
		*MATERIAL_DIFFUSE 0.5000 0.2500 0.1250
		*MAP_DIFFUSE {
			*BITMAP "C:\maps\stone.jpg"
		}
	}
	*MATERIAL 2 {
		*MATERIAL_NAME "Glass"
		*NUMSUBMTLS 2
		*SUBMATERIAL 1 {
			*MATERIAL_DIFFUSE 0.1000 0.2000 0.3000
		}
	}
}
)") + GeomObject("Outer", kTriangle, "*MATERIAL_REF 2\n*WIREFRAME_COLOR 0.5 0.25 1.0") +
                           "*GROUP \"Yard\" {\n" + GeomObject("Inner", "") + "}\n";
  AseModel model;
  std::string error;
  ASSERT_TRUE(LoadAse(WriteModel(text), model, error)) << error;

  ASSERT_EQ(model.objects.size(), 2u);
  EXPECT_EQ(model.objects[0].name, "Outer");
  EXPECT_EQ(model.objects[0].group, "");
  EXPECT_EQ(model.objects[1].name, "Inner");
  EXPECT_EQ(model.objects[1].group, "Yard");
  const AseMesh& mesh = model.objects[0].mesh;
  ASSERT_EQ(mesh.faces.size(), 1u);
  EXPECT_EQ((std::array{mesh.faces[0].a, mesh.faces[0].b, mesh.faces[0].c, mesh.faces[0].materialId}),
            (std::array{0, 1, 2, 2}));

  ASSERT_EQ(model.materials.size(), 2u);  // the number the file left out is absent
  EXPECT_EQ(model.materials[0].diffuseBitmap, "C:\\maps\\stone.jpg");
  EXPECT_FLOAT_EQ(model.materials[0].diffuse.g, 0.25f);
  // Material() looks up by number, not by position: the reference 2 finds "Glass", which sits at
  // index 1. Number 1 below gives null although index 1 exists.
  ASSERT_NE(model.Material(model.objects[0].materialRef), nullptr);
  EXPECT_EQ(model.Material(model.objects[0].materialRef)->name, "Glass");
  EXPECT_EQ(model.Material(1), nullptr);
  const AseMaterial& glass = model.materials[1];
  ASSERT_EQ(glass.subMaterials.size(), 1u);  // sub-material 0 was left out
  // The count is the one declared by NUMSUBMTLS, so it stays 2 while the vector holds one entry.
  EXPECT_EQ(glass.subMaterialCount, 2);
  EXPECT_EQ(glass.subMaterials[0].number, 1);
  EXPECT_FLOAT_EQ(glass.subMaterials[0].diffuse.b, 0.3f);
  EXPECT_TRUE(model.objects[0].hasWireframeColor);
  EXPECT_FLOAT_EQ(model.objects[0].wireframeColor.g, 0.25f);
  EXPECT_FALSE(model.objects[1].hasWireframeColor);

  // "Inner" has an empty mesh and must not stretch the box, which is exactly that of the triangle
  // in "Outer".
  const AseBounds bounds = model.Bounds();
  ASSERT_FALSE(bounds.empty);
  EXPECT_EQ((std::array{bounds.min.x, bounds.min.y, bounds.min.z}), (std::array{-1.0f, -2.0f, 0.0f}));
  EXPECT_EQ((std::array{bounds.max.x, bounds.max.y, bounds.max.z}), (std::array{3.0f, 1.0f, 4.0f}));
}

TEST_F(AseModelTest, FailuresAreReportedAndLeaveNothingBehind) {
  // The same model and error go through all three loads, so the later checks show what a failed
  // load does to earlier contents.
  AseModel model;
  std::string error;
  ASSERT_TRUE(LoadAse(WriteModel(GeomObject("One", kTriangle)), model, error));
  ASSERT_EQ(model.objects.size(), 1u);

  const std::string whole = GeomObject("Cut", kTriangle);
  // Cutting at the last '}' drops only the bracket that closes GEOMOBJECT. The mesh before it is
  // complete, yet the load must fail, and the model must lose the object "One" from the first load
  // as well.
  EXPECT_FALSE(LoadAse(WriteModel(whole.substr(0, whole.rfind('}'))), model, error));
  EXPECT_EQ(error, "Brackets do not match!");
  EXPECT_TRUE(model.objects.empty());
  EXPECT_TRUE(model.Bounds().empty);

  EXPECT_FALSE(LoadAse(TempDir() + "/none.ase", model, error));
  EXPECT_NE(error.find("Cannot open file"), std::string::npos) << error;
}

}  // namespace
}  // namespace halvane::test
