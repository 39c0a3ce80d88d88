// Real 3ds Max exports from public projects: every one loads, and what the
// reader builds agrees with the counts each file states for its own meshes.
#include <algorithm>
#include <filesystem>

#include "math/DecimalSeparator.h"
#include "tests/ase/ASEFixtureCounts.h"
#include "tests/ase/ASETestText.h"
#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

// Loads real exports from the fixtures folder and compares the document with two independent
// sources: the table in ASEFixtureCounts and the counts each mesh states about itself. The first
// test walks the table and applies the same checks to each file. The second picks three files by
// name and looks at what is special in them: material references, sub-materials, and maps with
// colour vertices.
class ASEFixtures : public ASETest {};

TEST_F(ASEFixtures, EveryExportLoadsWithTheCountsItStates) {
  HALVANE_REQUIRE_FIXTURES();
  const std::string dir = FixturesDir() + "/ase/";
  // Counts all entries of the folder, so a file of any other sort placed there fails the
  // comparison as well.
  const auto files =
      std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator());
  EXPECT_EQ(files, static_cast<long>(ASEFixtureCounts().size())) << "a fixture without a row in the table";

  for (const TASEFixtureCounts& fixture : ASEFixtureCounts()) {
    SCOPED_TRACE(fixture.name);
    // The choice of separator outlives a single load. It is cleared so that each file starts fresh
    // and the check after the load speaks about this file alone.
    ForgetDecimalSeparatorChoice();
    TASEFile file;
    ASSERT_NO_THROW(file.LoadFromFile(dir + fixture.name));
    EXPECT_EQ(DecimalSeparator(), '.') << "the \"2,00\" of the comment is text, not a number";
    ASSERT_NE(file.Header, nullptr);
    EXPECT_EQ(file.Header->Version, "200");
    ASSERT_FALSE(file.Comments.empty());
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(file.Comments[0]->Content.rfind("AsciiExport", 0), 0u) << file.Comments[0]->Content;
    ASSERT_NE(file.Scene, nullptr);
    ASSERT_NE(file.MaterialList, nullptr);
    EXPECT_EQ(file.MaterialList->Count(), fixture.materials);
    EXPECT_EQ(file.GroupCount(), 0);
    ASSERT_EQ(file.GeomObjectCount(), fixture.objects);

    int vertices = 0;
    int faces = 0;
    for (const auto& object : file.GeomObjects) {
      SCOPED_TRACE(object->Name);
      EXPECT_FALSE(object->Name.empty());
      EXPECT_NE(object->NodeTM, nullptr);
      ASSERT_NE(object->Mesh, nullptr);
      const TASEMesh& mesh = *object->Mesh;
      ASSERT_NE(mesh.VertexList, nullptr);
      ASSERT_NE(mesh.FaceList, nullptr);
      EXPECT_EQ(mesh.VertexList->Count(), mesh.NumVertex);
      EXPECT_EQ(mesh.FaceList->Count(), mesh.NumFaces);
      // A mesh without texture vertices has no list at all, which must agree with a stated count
      // of 0. The colour vertices below follow the same rule.
      EXPECT_EQ(mesh.TVertexList ? mesh.TVertexList->Count() : 0, mesh.NumTVertex);
      EXPECT_EQ(mesh.CVertexList ? mesh.CVertexList->Count() : 0, mesh.NumCVertex);
      if (mesh.TFaceList) {
        EXPECT_EQ(mesh.TFaceList->Count(), mesh.NumFaces);
      }
      if (mesh.Normals) {
        EXPECT_EQ(mesh.Normals->FaceNormalCount(), mesh.NumFaces);
        // At most and not equal: the list reaches only to the largest vertex number that has a
        // normal, and vertices after that may have none.
        EXPECT_LE(mesh.Normals->VertexNormalCount(), mesh.NumVertex);
      }
      for (const TASEFace& face : mesh.FaceList->Faces) {
        // The reader itself lets negative corners through, so this shows for the real files that
        // the corners can index the vertex list.
        EXPECT_TRUE(face.A >= 0 && face.A < mesh.NumVertex && face.B >= 0 && face.B < mesh.NumVertex &&
                    face.C >= 0 && face.C < mesh.NumVertex);
        // The exports write the smoothing keyword right after the CA value, where it is taken as
        // the face's last token, so the group is not read and stays 0.
        EXPECT_EQ(face.Smoothing, 0);
      }
      vertices += mesh.NumVertex;
      faces += mesh.NumFaces;
    }
    EXPECT_EQ(vertices, fixture.vertices);
    EXPECT_EQ(faces, fixture.faces);
  }
}

TEST_F(ASEFixtures, MaterialsAndMapsOfTheRealExports) {
  HALVANE_REQUIRE_FIXTURES();
  const std::string dir = FixturesDir() + "/ase/";

  TASEFile wuerfel;
  wuerfel.LoadFromFile(dir + "assimp_wuerfel_5mat_crlf.ASE");
  int refs = 0;
  // Sets one bit for each material number: 0 to 4 give 1 + 2 + 4 + 8 + 16 = 31, which is 0x1F. A
  // missing number or an additional one changes the sum, a repeated one does not.
  for (const auto& object : wuerfel.GeomObjects) refs |= 1 << object->MaterialRef;
  EXPECT_EQ(refs, 0x1F) << "the five boxes use the five materials";
  EXPECT_EQ(wuerfel.MaterialList->Items(0)->Name, "04 - Default");
  EXPECT_EQ(wuerfel.MaterialList->Items(0)->Ambient.g, 0.7961f);

  TASEFile vega;
  vega.LoadFromFile(dir + "vega_ceilinglight2_submat_crlf.ase");
  const TASEMaterial* multi = vega.MaterialList->Items(1);
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(multi->MaterialClass, "Standard") << "the last sub-material's class wins";
  ASSERT_EQ(multi->SubMaterials.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    ASSERT_NE(multi->SubMaterials[i], nullptr) << i;
    // Only the last of the seven sub-materials has a diffuse map; the comparison with i == 6
    // checks both its presence there and its absence in the others.
    EXPECT_EQ(multi->SubMaterials[i]->Maps[mkDiffuse] != nullptr, i == 6) << i;
  }
  int highest = 0;
  for (const TASEFace& face : vega.GeomObjects[0]->Mesh->FaceList->Faces)
    highest = std::max(highest, face.MaterialID);
  // The faces number sub-materials from 0, so 6 is the last of the seven above.
  EXPECT_EQ(highest, 6);

  TASEFile hair;
  hair.LoadFromFile(dir + "gfootball_hair_long01_cverts.ase");
  ASSERT_NE(hair.MaterialList->Items(0)->Maps[mkDiffuse], nullptr);
  EXPECT_NE(hair.MaterialList->Items(0)->Maps[mkDiffuse]->Bitmap.find(".png"), std::string::npos);
  EXPECT_EQ(hair.GeomObjects[0]->Mesh->CVertexList->Count(), 66);
}

}  // namespace
}  // namespace halvane::test
