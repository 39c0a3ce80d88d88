// The example courtyard as a user's own export: the engine's reader takes it,
// each object is a set of closed convex solids wound counter-clockwise from
// outside (so the mesh may leave their back faces out), and every material
// names its bitmap by a path of the exporting machine whose file name lies
// beside the model and not in the texture folder.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "ase/ASE.h"
#include "ase/ConvexSolids.h"
#include "tests/assets/DataFiles.h"

namespace halvane::test {
namespace {

std::string ExampleDir() {
  return DataDir() + "Examples/Courtyard/";
}

TEST(ExampleModel, LoadsInTheEnginesReaderAsConvexSolids) {
  TASEFile file;
  ASSERT_NO_THROW(file.LoadFromFile(ExampleDir() + "courtyard.ASE"));
  ASSERT_NE(file.MaterialList, nullptr);
  EXPECT_TRUE(file.Groups.empty());
  ASSERT_GE(file.GeomObjects.size(), 20u);
  size_t faces = 0;
  for (const auto& object : file.GeomObjects) {
    SCOPED_TRACE(object->Name);
    ASSERT_NE(object->Mesh, nullptr);
    const TASEMesh& mesh = *object->Mesh;
    ASSERT_TRUE(mesh.VertexList && mesh.FaceList && mesh.TVertexList && mesh.TFaceList && mesh.Normals);
    EXPECT_EQ(mesh.TFaceList->Count(), mesh.FaceList->Count());
    EXPECT_TRUE(FacesFormConvexSolids(mesh.VertexList->Vertices, mesh.FaceList->Faces));
    const int material = mesh.FaceList->Faces.at(0).MaterialID;
    EXPECT_TRUE(material >= 0 && material < file.MaterialList->Count()) << material;
    faces += mesh.FaceList->Faces.size();
  }
  // Enough to read as a scene, few enough for a software renderer.
  EXPECT_GT(faces, 300u);
  EXPECT_LT(faces, 5000u);
}

TEST(ExampleModel, TexturesAreFoundOnlyBesideTheModel) {
  TASEFile file;
  ASSERT_NO_THROW(file.LoadFromFile(ExampleDir() + "courtyard.ASE"));
  ASSERT_NE(file.MaterialList, nullptr);
  std::set<std::string> formats;
  bool forwardSlashes = false, windowsPath = false, otherCase = false;
  for (int i = 0; i < file.MaterialList->Count(); ++i) {
    const TASEMap* diffuse = file.MaterialList->Items(i)->Maps[mkDiffuse].get();
    ASSERT_NE(diffuse, nullptr);
    const std::string& bitmap = diffuse->Bitmap;
    SCOPED_TRACE(bitmap);
    const size_t cut = bitmap.find_last_of("\\/:");
    ASSERT_NE(cut, std::string::npos) << "a bare file name shows nothing of the lookup";
    const std::string name = bitmap.substr(cut + 1);
    const std::string beside = FindIgnoringCase(ExampleDir(), name);
    ASSERT_FALSE(beside.empty());
    EXPECT_TRUE(FindIgnoringCase(DataDir() + "Textures", name).empty());
    // The path as written leads nowhere, from here or from the model's folder.
    EXPECT_FALSE(std::filesystem::exists(bitmap));
    EXPECT_FALSE(std::filesystem::exists(ExampleDir() + bitmap));
    forwardSlashes |= bitmap.find('/') != std::string::npos;
    windowsPath |= bitmap.find(":\\") != std::string::npos;
    otherCase |= std::filesystem::path(beside).filename().string() != name;
    std::string extension = std::filesystem::path(name).extension().string();
    for (char& c : extension) c = char(std::toupper(static_cast<unsigned char>(c)));
    formats.insert(extension);
  }
  EXPECT_TRUE(forwardSlashes);
  EXPECT_TRUE(windowsPath);
  EXPECT_TRUE(otherCase);
  for (const char* format : {".PNG", ".TGA", ".JPG"}) EXPECT_TRUE(formats.count(format)) << format;
}

}  // namespace
}  // namespace halvane::test
