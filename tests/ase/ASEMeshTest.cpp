// The ASE mesh on a real offscreen GL context: textures from the materials'
// diffuse maps, a rendered frame of a small generated model (it is there,
// textured, turned Y-up), the GL state it leaves, bounding spheres and
// culling, and meshes that lack what the draw reads.
#include "ase/ASEMesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "math/BaseMath.h"
#include "render/MessageBox.h"
#include "scene/BoundingVolumes.h"
#include "scene/Camera.h"
#include "tests/ase/ASETestText.h"
#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

// Colours that survive either channel order of the image decoder.
const TPixel kGreen{0, 255, 0, 255};
const TPixel kMagenta{255, 0, 255, 255};
const TPixel kWhite{255, 255, 255, 255};
const TPixel kBlack{0, 0, 0, 255};
const TPixel kClear{64, 64, 64, 255};

// A square in the file's plane y = depth, spanning x0..x1 and z0..z1 (the
// file's Z is up), made of two faces with materials mtl0 and mtl1, every
// corner mapped to the texture vertex (u, v).
struct TSquare {
  std::string name;
  float x0, x1, z0, z1, depth;
  int mtl0 = 0;
  int mtl1 = 0;
  float u = 0.25f, v = 0.25f;
};

std::string SquareObject(const TSquare& s) {
  auto num = [](float f) { return std::to_string(f); };
  std::string mesh = "*MESH_NUMVERTEX 4 *MESH_NUMFACES 2 *MESH_VERTEX_LIST {\n";
  const float corners[4][2] = {{s.x0, s.z0}, {s.x1, s.z0}, {s.x1, s.z1}, {s.x0, s.z1}};
  for (int i = 0; i < 4; ++i)
    mesh += "*MESH_VERTEX " + std::to_string(i) + " " + num(corners[i][0]) + " " + num(s.depth) + " " +
            num(corners[i][1]) + "\n";
  mesh += "}\n*MESH_FACE_LIST {\n";
  mesh += "*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID " +
          std::to_string(s.mtl0);
  mesh += "\n*MESH_FACE 1: A: 2 B: 3 C: 0 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID " +
          std::to_string(s.mtl1);
  mesh += "\n}\n*MESH_NUMTVERTEX 1 *MESH_TVERTLIST { *MESH_TVERT 0 " + num(s.u) + " " + num(s.v) + " 0 }\n";
  mesh += "*MESH_TFACELIST { *MESH_TFACE 0 0 0 0 *MESH_TFACE 1 0 0 0 }\n";
  // Face 1's normal points up, its corners' vertex normals towards -y (the
  // eye) but for corner 0's, which points along x.
  mesh +=
      "*MESH_NORMALS {\n*MESH_FACENORMAL 0 0 -1 0 *MESH_VERTEXNORMAL 0 0 -1 0 *MESH_VERTEXNORMAL 1 0 -1 0\n"
      "*MESH_VERTEXNORMAL 2 0 -1 0\n*MESH_FACENORMAL 1 0 0 1 *MESH_VERTEXNORMAL 2 0 -1 0\n"
      "*MESH_VERTEXNORMAL 3 0 -1 0 *MESH_VERTEXNORMAL 0 1 0 0\n}";
  return GeomObject(s.name, mesh, "*MATERIAL_REF 0");
}

std::string Material(int number, const std::string& bitmap) {
  return "*MATERIAL " + std::to_string(number) + " { *MATERIAL_NAME \"m" + std::to_string(number) +
         "\" *MAP_DIFFUSE { *MAP_CLASS \"Bitmap\" *BITMAP \"" + bitmap + "\" } }\n";
}

class ASEMeshTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    ForgetDecimalSeparatorChoice();
    dir_ = TempDir();
    std::filesystem::create_directory(dir_ + "/Textures");
    // On disk in other letter cases than the model names them.
    WriteTGA(dir_ + "/Textures/GREEN.TGA", 1, 1, {kGreen});
    WriteTGA(dir_ + "/Textures/Magenta.tga", 1, 1, {kMagenta});
    WriteTGA(dir_ + "/Textures/quads.tga", 2, 2, {kGreen, kMagenta, kWhite, kBlack});
    SetMessageBoxSink([this](const std::string& text, const std::string&) { messages_.push_back(text); });
    mesh_.TexturePath = dir_ + "\\Textures\\";
  }
  void TearDown() override { SetMessageBoxSink({}); }

  std::string WriteModel(const std::string& text) {
    const std::string path = dir_ + "/model.ase";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Materials 0 green, 1 magenta, 2 the four-texel picture.
  std::string Materials() const {
    return "*MATERIAL_LIST {\n" + Material(0, "C:\\3dsmax\\maps\\green.tga") + Material(1, "D:magenta.tga") +
           Material(2, "quads.tga") + "}\n";
  }

  // A camera at the origin looking down -z with the whole 256 x 256 view.
  void ApplyCamera(float yaw = 0.0f) {
    camera_.ViewVolume.ViewportWidth = 256;
    camera_.ViewVolume.ViewportHeight = 256;
    camera_.Yaw = yaw;
    camera_.Apply();
    camera_.UpdateFrustum();
  }
  void DrawFrame() {
    glClearColor(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    mesh_.Draw(camera_);
    glFinish();
  }

  std::string dir_;
  std::vector<std::string> messages_;
  TMeshASE mesh_;
  TFirstPersonCamera camera_;
};

TEST_F(ASEMeshTest, LoadGivesEveryMaterialItsDiffuseTexture) {
  ASSERT_TRUE(mesh_.Load(WriteModel(Materials() + SquareObject({"A", -1, 1, -1, 1, 10}))));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  ASSERT_EQ(mesh_.Textures.size(), 3u);
  const char* names[] = {"green.tga", "magenta.tga", "quads.tga"};
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_NE(mesh_.Textures[i], nullptr);
    EXPECT_EQ(mesh_.Textures[i]->Name, names[i]) << "the text after the last backslash or colon";
    EXPECT_TRUE(mesh_.Textures[i]->Mipmaps);
    EXPECT_NE(mesh_.Textures[i]->GetID(), 0u) << names[i];
  }
  // Mipmaps: a level below the 2 x 2 picture exists.
  mesh_.Textures[2]->Bind();
  GLint width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 1);
  EXPECT_EQ(mesh_.ASEFile->GeomObjectCount(), 1);
}

TEST_F(ASEMeshTest, MissingTextureShowsItsMessageOnceAndLoadingGoesOn) {
  const std::string model = "*MATERIAL_LIST {\n" + Material(0, "C:\\maps\\green.tga") +
                            Material(1, "C:\\maps\\stone.tga") + Material(2, "quads.tga") + "}\n";
  ASSERT_TRUE(mesh_.Load(WriteModel(model)));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Could not load texture " + dir_ + "\\Textures\\stone.tga");
  ASSERT_EQ(mesh_.Textures.size(), 3u);
  EXPECT_EQ(mesh_.Textures[1]->GetID(), 0u);
  EXPECT_EQ(mesh_.Textures[1]->Name, "stone.tga");
  EXPECT_NE(mesh_.Textures[2]->GetID(), 0u) << "the remaining materials still get their textures";
}

// Materials that name one file share its texture, decoded once and its
// pixels freed after the upload; a file that does not load shows its message
// once however many materials name it, the others counted in one message.
TEST_F(ASEMeshTest, MaterialsNamingOneFileShareItsTextureAndAFailedOneIsShownOnce) {
  std::string model = "*MATERIAL_LIST {\n" + Material(0, "C:\\a\\green.tga") + Material(1, "green.tga") +
                      Material(2, "x/GREEN.TGA");
  for (int i = 3; i < 200; ++i) model += Material(i, "C:\\maps\\stone.tga");
  ASSERT_TRUE(mesh_.Load(WriteModel(model + "}\n")));
  ASSERT_EQ(mesh_.Textures.size(), 200u);
  EXPECT_EQ(mesh_.Textures[0], mesh_.Textures[1]);
  EXPECT_EQ(mesh_.Textures[0], mesh_.Textures[2]);
  EXPECT_NE(mesh_.Textures[0]->GetID(), 0u);
  EXPECT_TRUE(mesh_.Textures[0]->Image.Data.empty());
  EXPECT_EQ(mesh_.Textures[3], mesh_.Textures[199]);
  EXPECT_EQ(messages_,
            (std::vector<std::string>{"Could not load texture " + dir_ + "\\Textures\\stone.tga",
                                      "196 more materials name textures that could not be loaded"}));
}

// Only the bitmap's file name counts, whichever separators the exporting
// machine wrote, so a model cannot reach outside its texture folders; a file
// missing from the texture folder is looked for beside the model, in any
// letter case, and the texture folder wins when both have it.
TEST_F(ASEMeshTest, BitmapNamesAreCutAtEverySeparatorAndFoundBesideTheModel) {
  std::filesystem::create_directory(dir_ + "/models");
  WriteTGA(dir_ + "/models/Beside.TGA", 1, 1, {kWhite});
  WriteTGA(dir_ + "/models/quads.tga", 1, 1, {kBlack});
  WriteTGA(dir_ + "/secret.tga", 1, 1, {kBlack});
  const std::string model = dir_ + "/models/model.ase";
  std::ofstream(model, std::ios::binary) << "*MATERIAL_LIST {\n" + Material(0, "../../maps/green.tga") +
                                                Material(1, "media/textures/beside.tga") +
                                                Material(2, "C:\\maps/quads.tga") +
                                                Material(3, "../secret.tga") + Material(4, "maps/") + "}\n";
  ASSERT_TRUE(mesh_.Load(model));
  const struct {
    const char* name;
    uint32_t width;  // 0: not loaded
  } expected[] = {{"green.tga", 1}, {"beside.tga", 1}, {"quads.tga", 2}, {"secret.tga", 0}, {"", 0}};
  ASSERT_EQ(mesh_.Textures.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(mesh_.Textures[i]->Name, expected[i].name) << i;
    EXPECT_EQ(mesh_.Textures[i]->GetID() != 0, expected[i].width != 0) << i;
    if (expected[i].width != 0) {
      EXPECT_EQ(mesh_.Textures[i]->Image.Width, expected[i].width) << i;
    }
  }
  EXPECT_EQ(messages_, (std::vector<std::string>{"Could not load texture " + dir_ + "\\Textures\\secret.tga",
                                                 "Could not load texture " + dir_ + "\\Textures\\"}));
}

TEST_F(ASEMeshTest, LoadFailures) {
  struct TCase {
    const char* what;
    std::string text;
    size_t textures;  // created before the failure
  };
  const TCase cases[] = {
      {"no material list", SquareObject({"A", -1, 1, -1, 1, 10}), 0},
      {"a material number without a material",
       "*MATERIAL_LIST {\n" + Material(0, "green.tga") + Material(2, "green.tga") + "}", 2},
      {"a material without a diffuse map",
       "*MATERIAL_LIST {\n" + Material(0, "green.tga") + "*MATERIAL 1 { *MAP_BUMP { *BITMAP \"b.tga\" } } }",
       2},
      {"a reading failure", Materials() + "*GEOMOBJECT { *NODE_NAME \"Half\" *MESH { *MESH_NUMVERTEX x } }",
       0},
  };
  for (const TCase& c : cases) {
    TMeshASE mesh;
    mesh.TexturePath = mesh_.TexturePath;
    EXPECT_FALSE(mesh.Load(WriteModel(c.text))) << c.what;
    EXPECT_EQ(mesh.Textures.size(), c.textures) << c.what;
  }
  TMeshASE missing;
  EXPECT_FALSE(missing.Load(dir_ + "/no such model.ase"));
  EXPECT_TRUE(missing.Textures.empty());

  // What was read before the failure stays, and draws.
  TMeshASE half;
  EXPECT_FALSE(half.Load(WriteModel(SquareObject({"A", -1, 1, -1, 1, 10}) + "*GEOMOBJECT { *MESH { } } }")));
  EXPECT_EQ(half.ASEFile->GeomObjectCount(), 2);
  ApplyCamera();
  glClear(GL_COLOR_BUFFER_BIT);
  half.Draw(camera_);
  EXPECT_EQ(half.DrawnCount, 1) << "the object without faces is not drawn";
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ASEMeshTest, DrawsTheModelTexturedAndTurnedYUp) {
  // A green wall 10 units ahead, and a magenta marker whose file Z is high:
  // drawn Y-up it is above the centre of the view.
  ASSERT_TRUE(mesh_.Load(WriteModel(Materials() + SquareObject({"Wall", -1, 1, -1, 1, 10}) +
                                    SquareObject({"Marker", -0.25f, 0.25f, 1.5f, 2.0f, 10, 1, 1}))));
  ApplyCamera();
  TMatrix before{};
  glGetFloatv(GL_MODELVIEW_MATRIX, before.data());
  glEnable(GL_BLEND);
  DrawFrame();
  EXPECT_EQ(mesh_.DrawnCount, 2);
  // 10 units away with a 30 degree view, one unit is 128 / (10 tan 15) pixels.
  const float unit = 128.0f / (10.0f * std::tan(15.0f * 3.14159265f / 180.0f));
  EXPECT_EQ(ReadPixel(128, 128), kGreen);
  EXPECT_EQ(ReadPixel(128 + static_cast<int>(0.8f * unit), 128 - static_cast<int>(0.8f * unit)), kGreen);
  EXPECT_EQ(ReadPixel(128, 128 + static_cast<int>(1.75f * unit)), kMagenta);
  EXPECT_EQ(ReadPixel(128, 128 - static_cast<int>(1.75f * unit)), kClear);
  EXPECT_EQ(ReadPixel(128 + static_cast<int>(1.5f * unit), 128), kClear);

  TMatrix after{};
  glGetFloatv(GL_MODELVIEW_MATRIX, after.data());
  EXPECT_EQ(before, after) << "the turn is pushed and popped";
  EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending stays off";
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), mesh_.Textures[1]->GetID())
      << "the last object's texture stays bound";
}

TEST_F(ASEMeshTest, FirstFaceMaterialChoosesTheTextureOfTheWholeObject) {
  ASSERT_TRUE(mesh_.Load(WriteModel(Materials() + SquareObject({"Mixed", -1, 1, -1, 1, 10, 1, 0}))));
  ApplyCamera();
  DrawFrame();
  const float unit = 128.0f / (10.0f * std::tan(15.0f * 3.14159265f / 180.0f));
  const int d = static_cast<int>(0.6f * unit);
  EXPECT_EQ(ReadPixel(128 + d, 128 - d), kMagenta) << "face 0";
  EXPECT_EQ(ReadPixel(128 - d, 128 + d), kMagenta) << "face 1, material 0, MaterialRef 0";
}

// Lighting shows which normals arrive: a light from the eye lights a face
// turned to it and leaves one turned upwards dark. Face 1 (the top-left half)
// has the upward face normal; its corners' vertex normals face the eye but at
// the bottom-left corner. Both draw paths.
TEST_F(ASEMeshTest, TextureCoordinatesAndNormalsReachGLAsWritten) {
  for (const bool buffers : {true, false}) {
    TMeshASE mesh;
    mesh.TexturePath = mesh_.TexturePath;
    mesh.UseBufferObjects = buffers;
    ASSERT_TRUE(
        mesh.Load(WriteModel(Materials() + SquareObject({"Q", -1, 1, -1, 1, 10, 2, 2, 0.25f, 0.75f}))));
    ApplyCamera();
    const float unit = 128.0f / (10.0f * std::tan(15.0f * 3.14159265f / 180.0f));
    const int d = static_cast<int>(0.6f * unit);
    auto frame = [&](bool lit) {
      glClear(GL_COLOR_BUFFER_BIT);
      glEnable(GL_TEXTURE_2D);
      glColor4f(1, 1, 1, 1);
      if (lit) {
        glPushMatrix();
        glLoadIdentity();
        const GLfloat fromTheEye[4] = {0, 0, 1, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, fromTheEye);
        glPopMatrix();
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
      }
      mesh.Draw(camera_);
      glDisable(GL_LIGHT0);
      glDisable(GL_LIGHTING);
      return ReadPixel(128 - d, 128 + d);
    };
    // The four-texel picture: (0.25, 0.75) is its top-left texel, white; a
    // flipped v would give the green bottom-left one.
    EXPECT_EQ(frame(false), kWhite) << buffers;
    mesh.UseVertexNormals = false;
    EXPECT_LT(frame(true)[0], 40) << buffers << ": the face normal turns face 1 up, away from the light";
    mesh.UseVertexNormals = true;
    EXPECT_GT(frame(true)[0], 128) << buffers << ": the vertex normals face the light";
  }
}

TEST_F(ASEMeshTest, SpheresEncloseTheUsedVerticesAfterTheTurn) {
  // Vertex 4 is far away but no face uses it; vertex 5 is used by a face
  // with a corner outside the list, which is not drawn.
  const std::string object = GeomObject("S", R"(
    *MESH_VERTEX_LIST {
      *MESH_VERTEX 0 1 2 3
      *MESH_VERTEX 1 3 2 3
      *MESH_VERTEX 2 1 6 3
      *MESH_VERTEX 3 1 2 -1
      *MESH_VERTEX 4 100 100 100
      *MESH_VERTEX 5 -50 0 0
    }
    *MESH_FACE_LIST {
      *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 0 *MESH_MTLID 0
      *MESH_FACE 1: A: 0 B: 2 C: 3 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 0 *MESH_MTLID 0
      *MESH_FACE 2: A: 5 B: 9 C: 0 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 0 *MESH_MTLID 0
    })");
  ASSERT_TRUE(
      mesh_.Load(WriteModel(Materials() + object + "*GROUP \"G\" {\n" + GeomObject("Empty", "") + "}")));
  mesh_.BuildBoundingVolumes();
  const TASEGeomObject& s = *mesh_.ASEFile->GeomObjects[0];
  ASSERT_NE(s.BoundingVolume, nullptr);
  const auto* volume = dynamic_cast<const TSphereBoundingVolume*>(s.BoundingVolume.get());
  ASSERT_NE(volume, nullptr);
  // The box is x 1..3, y 2..6, z -1..3: centre (2, 4, 1), turned (2, 1, -4).
  EXPECT_EQ(volume->Volume.Center.x, 2.0f);
  EXPECT_EQ(volume->Volume.Center.y, 1.0f);
  EXPECT_EQ(volume->Volume.Center.z, -4.0f);
  const float used[4][3] = {{1, 2, 3}, {3, 2, 3}, {1, 6, 3}, {1, 2, -1}};
  for (const auto& v : used) {
    const TVector turned = MakeVector(v[0], v[2], -v[1]);
    EXPECT_LE(std::sqrt(DistanceSquared(turned, volume->Volume.Center)), volume->Volume.Radius);
  }
  EXPECT_LT(volume->Volume.Radius, 4.0f) << "the unused vertices are outside";
  ASSERT_NE(mesh_.ASEFile->Groups[0]->GeomObjects[0]->BoundingVolume, nullptr)
      << "group objects get spheres too";
}

TEST_F(ASEMeshTest, CullingSkipsObjectsWhollyOutsideTheView) {
  // Ahead, behind (file y < 0 lands at +z), and straddling the left edge.
  std::string model = Materials() + SquareObject({"Ahead", -1, 1, -1, 1, 10}) +
                      SquareObject({"Behind", -1, 1, -1, 1, -10}) + "*GROUP \"G\" {\n" +
                      SquareObject({"Edge", -4, -2, -1, 1, 10}) +
                      SquareObject({"Far left", -40, -38, -1, 1, 10}) +
                      SquareObject({"Beyond far", -1, 1, -1, 1, 150}) + "}\n";
  ASSERT_TRUE(mesh_.Load(WriteModel(model)));
  ApplyCamera();
  DrawFrame();
  EXPECT_EQ(mesh_.DrawnCount, 5) << "without bounding volumes nothing is culled";
  mesh_.BuildBoundingVolumes();
  DrawFrame();
  EXPECT_EQ(mesh_.DrawnCount, 2);
  EXPECT_EQ(ReadPixel(128, 128), kGreen);
  EXPECT_EQ(ReadPixel(2, 128), kGreen) << "the straddling object is drawn";

  ApplyCamera(180.0f);  // turned round: only the one behind is in view
  DrawFrame();
  EXPECT_EQ(mesh_.DrawnCount, 1);
  EXPECT_EQ(ReadPixel(128, 128), kGreen);

  mesh_.Culling = false;
  DrawFrame();
  EXPECT_EQ(mesh_.DrawnCount, 5) << "every object, whatever the camera looks at";
}

TEST_F(ASEMeshTest, UnsoundMeshesDrawWhatIsSoundAndReadNothingOutsideTheLists) {
  struct TCase {
    const char* what;
    std::string mesh;
    int drawn;
    TPixel centre;
  };
  const std::string vertices =
      "*MESH_VERTEX_LIST { *MESH_VERTEX 0 -1 10 -1 *MESH_VERTEX 1 1 10 -1 *MESH_VERTEX 2 1 10 1 "
      "*MESH_VERTEX 3 -1 10 1 }\n";
  auto faces = [](const char* second, int material) {
    return "*MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 0 *MESH_MTLID " +
           std::to_string(material) + " *MESH_FACE 1: " + second +
           " AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 0 *MESH_MTLID 0 }\n";
  };
  const std::string tex =
      "*MESH_TVERTLIST { *MESH_TVERT 0 0.5 0.5 0 } *MESH_TFACELIST { *MESH_TFACE 0 0 0 0 "
      "*MESH_TFACE 1 0 0 0 }\n";
  const std::string good = "A: 2 B: 3 C: 0";
  // The centre pixel lies on the diagonal between the faces: sample beside it in the second face.
  const TCase cases[] = {
      {"sound", vertices + faces(good.c_str(), 0) + tex, 1, kGreen},
      {"no face list", vertices + tex, 0, kClear},
      {"an empty face list", vertices + "*MESH_FACE_LIST { }\n" + tex, 0, kClear},
      {"no vertex list", faces(good.c_str(), 0) + tex, 0, kClear},
      {"a corner past the vertices", vertices + faces("A: 2 B: 3 C: 4", 0) + tex, 1, kClear},
      {"a negative corner", vertices + faces("A: 2 B: -1 C: 0", 0) + tex, 1, kClear},
      {"no texture faces", vertices + faces(good.c_str(), 0) + "*MESH_TVERTLIST { *MESH_TVERT 0 0.5 0.5 0 }",
       1, kWhite},
      {"a texture corner past the texture vertices",
       vertices + faces(good.c_str(), 0) +
           "*MESH_TVERTLIST { *MESH_TVERT 0 0.5 0.5 0 } *MESH_TFACELIST { *MESH_TFACE 0 0 0 0 *MESH_TFACE 1 "
           "0 7 0 }",
       1, kClear},
      {"fewer texture faces than faces",
       vertices + faces(good.c_str(), 0) +
           "*MESH_TVERTLIST { *MESH_TVERT 0 0.5 0.5 0 } *MESH_TFACELIST { "
           "*MESH_TFACE 0 0 0 0 }",
       1, kClear},
      {"a first-face material without a texture", vertices + faces(good.c_str(), 7) + tex, 1, kWhite},
      {"a negative first-face material", vertices + faces(good.c_str(), -3) + tex, 1, kWhite},
      {"short normal lists",
       vertices + faces(good.c_str(), 0) + tex +
           "*MESH_NORMALS { *MESH_FACENORMAL 0 0 -1 0 *MESH_VERTEXNORMAL 1 0 -1 0 }",
       1, kGreen},
  };
  for (const bool vertexNormals : {false, true}) {
    for (const TCase& c : cases) {
      TMeshASE mesh;
      mesh.TexturePath = mesh_.TexturePath;
      mesh.UseVertexNormals = vertexNormals;
      ASSERT_TRUE(mesh.Load(WriteModel(Materials() + GeomObject("U", c.mesh) + GeomObject("No mesh", "") +
                                       "*GEOMOBJECT { *NODE_NAME \"Without\" }")))
          << c.what;
      mesh.BuildBoundingVolumes();
      ApplyCamera();
      glClearColor(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      glEnable(GL_TEXTURE_2D);
      glColor4f(1, 1, 1, 1);
      mesh.Draw(camera_);
      EXPECT_EQ(mesh.DrawnCount, c.drawn) << c.what;
      EXPECT_EQ(ReadPixel(120, 136), c.centre) << c.what;
    }
  }

  // Drawing a mesh that never loaded uses no texture at all.
  TMeshASE never;
  ApplyCamera();
  never.Draw(camera_);
  EXPECT_EQ(never.DrawnCount, 0);
}

TEST_F(ASEMeshTest, TheProgramsModelLoadsAndShowsTheHallFromTheStartView) {
  const std::string data = SourceDir() + "/Data/";
  if (!std::filesystem::exists(data + "Models/pillars2.ASE")) GTEST_SKIP() << "no Data/Models/pillars2.ASE";
  TMeshASE hall;
  hall.TexturePath = data + "Textures\\";
  ASSERT_TRUE(hall.Load(data + "Models\\pillars2.ASE"));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  ASSERT_EQ(hall.Textures.size(), static_cast<size_t>(hall.ASEFile->MaterialList->Count()));
  for (const auto& texture : hall.Textures) EXPECT_NE(texture->GetID(), 0u) << texture->Name;
  hall.UseVertexNormals = true;
  hall.BuildBoundingVolumes();

  // The main window's view: from (0, 2, 0) down -z, far distance 50.
  camera_.ViewVolume.FarClip = 50.0;
  camera_.Position = MakeVector(0, 2, 0);
  ApplyCamera();
  glClearColor(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  hall.Draw(camera_);
  glDisable(GL_DEPTH_TEST);
  const int objects = hall.ASEFile->GeomObjectCount() + hall.ASEFile->Groups[0]->Count();
  EXPECT_GT(hall.DrawnCount, 0);
  EXPECT_LT(hall.DrawnCount, objects) << "the objects behind the viewer are culled";

  // Every pixel belongs to the hall, and the picture is textured: many colours.
  const std::vector<uint8_t> pixels = ReadPixels(0, 0, 256, 256);
  size_t clear = 0;
  std::vector<bool> seen(1 << 12);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    if (pixels[i] == 64 && pixels[i + 1] == 64 && pixels[i + 2] == 64) ++clear;
    seen[(pixels[i] >> 4) << 8 | (pixels[i + 1] >> 4) << 4 | pixels[i + 2] >> 4] = true;
  }
  EXPECT_EQ(clear, 0u) << "the hall surrounds the viewer";
  EXPECT_GT(std::count(seen.begin(), seen.end(), true), 50);
}

}  // namespace
}  // namespace halvane::test
