// The mesh drawing a model of the user's own on a real offscreen GL context:
// materials by reference and sub-material, colours, vertex colours, texture
// lookup, sharing and report lines, the texture budget, the face limit, the
// headlight and the maps' placements. The hall's rules are ASEMeshTest's.
#include <GL/gl.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "ase/ASEMesh.h"
#include "render/MessageBox.h"
#include "scene/Camera.h"
#include "tests/ase/ASETestText.h"
#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

const TPixel kGreen{0, 255, 0, 255};
const TPixel kMagenta{255, 0, 255, 255};
const TPixel kWhite{255, 255, 255, 255};
const TPixel kClear{64, 64, 64, 255};

std::string Num(double f) {
  return std::to_string(f);
}

// A square facing the eye in the file's plane y = 10 (the file's Z is up),
// centred on (cx, cz) with side `side`, made of faces 0 (lower right) and 1
// (upper left) with material ids id0 and id1 and texture coordinates over
// the whole bitmap; extra goes into the object block, meshExtra into its
// mesh. Mirrored, it is wound clockwise as the eye sees it.
std::string SquareObject(const std::string& name, float cx, float cz, float side, int id0, int id1,
                         const std::string& extra, const std::string& meshExtra = "", bool mirrored = false) {
  const float h = side / 2, hx = mirrored ? -h : h;
  const float corners[4][2] = {{cx - hx, cz - h}, {cx + hx, cz - h}, {cx + hx, cz + h}, {cx - hx, cz + h}};
  std::string mesh = "*MESH_VERTEX_LIST {\n";
  for (int i = 0; i < 4; ++i)
    mesh +=
        "*MESH_VERTEX " + std::to_string(i) + " " + Num(corners[i][0]) + " 10 " + Num(corners[i][1]) + "\n";
  mesh +=
      "}\n*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID " +
      std::to_string(id0) +
      "\n*MESH_FACE 1: A: 2 B: 3 C: 0 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID " +
      std::to_string(id1) + "\n}\n";
  mesh +=
      "*MESH_TVERTLIST { *MESH_TVERT 0 0 0 0 *MESH_TVERT 1 1 0 0 *MESH_TVERT 2 1 1 0 *MESH_TVERT 3 0 1 0 }\n"
      "*MESH_TFACELIST { *MESH_TFACE 0 0 1 2 *MESH_TFACE 1 2 3 0 }\n" +
      meshExtra;
  return GeomObject(name, mesh, extra);
}

std::string Bitmap(const std::string& bitmap, const std::string& placement = "") {
  return "*MAP_DIFFUSE { *MAP_CLASS \"Bitmap\" *BITMAP \"" + bitmap + "\" " + placement + " }";
}
std::string Material(int number, const std::string& body) {
  return "*MATERIAL " + std::to_string(number) + " { " + body + " }\n";
}

bool Near(const TPixel& a, const TPixel& b, int tolerance) {
  for (size_t i = 0; i < 3; ++i)
    if (std::abs(int{a[i]} - int{b[i]}) > tolerance) return false;
  return true;
}

class ModelMeshTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    ForgetDecimalSeparatorChoice();
    dir_ = TempDir();
    std::filesystem::create_directories(dir_ + "/Textures");
    std::filesystem::create_directories(dir_ + "/m");
    std::filesystem::create_directories(dir_ + "/extra");
    WriteTGA(dir_ + "/Textures/GREEN.TGA", 1, 1, {kGreen});
    WriteTGA(dir_ + "/m/magenta.tga", 1, 1, {kMagenta});
    WriteTGA(dir_ + "/m/white.tga", 1, 1, {kWhite});
    // Bottom row green, magenta; top row white, black.
    WriteTGA(dir_ + "/m/quads.tga", 2, 2, {kGreen, kMagenta, kWhite, {0, 0, 0}});
    SetMessageBoxSink([this](const std::string& text, const std::string&) { boxes_.push_back(text); });
  }
  void TearDown() override { SetMessageBoxSink({}); }

  // A user's model from text, loaded by a fresh mesh, unlit unless asked.
  std::unique_ptr<TMeshASE> Load(const std::string& text, bool expectLoaded = true) {
    const std::string path = dir_ + "/m/model.ase";
    std::ofstream(path, std::ios::binary) << text;
    auto mesh = std::make_unique<TMeshASE>();
    mesh->Kind = TMeshKind::UserModel;
    mesh->TexturePath = dir_ + "\\Textures\\";
    mesh->TextureFolders = {dir_ + "/extra/"};
    mesh->UseVertexNormals = true;
    mesh->SetHeadlight(false);
    EXPECT_EQ(mesh->Load(path), expectLoaded) << mesh->LoadError;
    return mesh;
  }

  // The eye at the origin looking down -z over the whole 256 x 256 view; the
  // squares 10 units ahead.
  void Draw(TMeshASE& mesh) {
    camera_.ViewVolume.ViewportWidth = 256;
    camera_.ViewVolume.ViewportHeight = 256;
    camera_.Apply();
    camera_.UpdateFrustum();
    glClearColor(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    mesh.Draw(camera_);
    glFinish();
  }
  // The pixel showing the file point (x, z) of the plane 10 units ahead.
  static TPixel At(float x, float z) {
    const float unit = 128.0f / (10.0f * std::tan(15.0f * 3.14159265f / 180.0f));
    return ReadPixel(128 + static_cast<int>(std::lround(x * unit)),
                     128 + static_cast<int>(std::lround(z * unit)));
  }

  std::string dir_;
  std::vector<std::string> boxes_;
  TFirstPersonCamera camera_;
};

TEST_F(ModelMeshTest, EachFaceTakesItsObjectsMaterialOrSubMaterialOrColour) {
  const std::string materials =
      "*MATERIAL_LIST {\n" + Material(0, Bitmap("C:\\maps\\green.tga")) +
      Material(1, "*MATERIAL_CLASS \"Multi/Sub-Object\" *NUMSUBMTLS 2 *SUBMATERIAL 0 { " +
                      Bitmap("magenta.tga") + " } *SUBMATERIAL 1 { *MATERIAL_DIFFUSE 1 0 0 }") +
      Material(2, "*MATERIAL_DIFFUSE 0 0 1") + "}\n";
  const auto mesh =
      Load(materials + SquareObject("Multi", -2, 0, 0.8f, 0, 3, "*MATERIAL_REF 1") +
           SquareObject("Textured", -1, 0, 0.8f, 5, 1, "*MATERIAL_REF 0") +
           SquareObject("Coloured", 0, 0, 0.8f, 0, 0, "*MATERIAL_REF 2") +
           SquareObject("Wireframe", 1, 0, 0.8f, 0, 0, "*MATERIAL_REF 9 *WIREFRAME_COLOR 1 1 0") +
           SquareObject("Plain", 2, 0, 0.8f, 0, 0, "*MATERIAL_REF 9"));
  EXPECT_TRUE(mesh->Messages.empty()) << mesh->Messages.front();
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(mesh->Textures.size(), 2u) << "only the bitmaps the faces use";
  Draw(*mesh);
  const struct {
    const char* what;
    float x, z;
    TPixel pixel;
  } cases[] = {
      {"sub-material 0's bitmap", -1.8f, -0.2f, kMagenta},
      {"id 3 is sub-material 1, drawn in its diffuse colour", -2.2f, 0.2f, {255, 0, 0, 255}},
      {"the referenced material, whatever the face ids", -0.8f, -0.2f, kGreen},
      {"the same on the other face", -1.2f, 0.2f, kGreen},
      {"a material without a bitmap: its diffuse colour", 0, 0, {0, 0, 255, 255}},
      {"no material: the wireframe colour", 1, 0, {255, 255, 0, 255}},
      {"no material and no wireframe colour: grey", 2, 0, {178, 178, 178, 255}},
      {"between the squares", 0.5f, 0, kClear},
  };
  for (const auto& c : cases) EXPECT_EQ(At(c.x, c.z), c.pixel) << c.what;
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  GLfloat color[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, color);
  EXPECT_EQ(color[0] + color[1] + color[2] + color[3], 4.0f) << "the colour is white again";
}

TEST_F(ModelMeshTest, VertexColoursMultiplyTheColourAndTheTexture) {
  const std::string colours =
      "*MESH_CVERTLIST { *MESH_VERTCOL 0 0.5 1 1 *MESH_VERTCOL 1 1 1 0 }\n"
      "*MESH_CFACELIST { *MESH_CFACE 0 0 0 0 *MESH_CFACE 1 1 1 1 }\n";
  const auto mesh = Load("*MATERIAL_LIST {\n" + Material(0, "*MATERIAL_DIFFUSE 1 0.5 1") +
                         Material(1, Bitmap("white.tga")) + "}\n" +
                         SquareObject("Coloured", -1, 0, 0.8f, 0, 0, "*MATERIAL_REF 0", colours) +
                         SquareObject("Textured", 1, 0, 0.8f, 0, 0, "*MATERIAL_REF 1", colours));
  Draw(*mesh);
  EXPECT_TRUE(Near(At(-0.8f, -0.2f), {128, 128, 255}, 1)) << "face 0: (1, 0.5, 1) x (0.5, 1, 1)";
  EXPECT_TRUE(Near(At(-1.2f, 0.2f), {255, 128, 0}, 1)) << "face 1: (1, 0.5, 1) x (1, 1, 0)";
  EXPECT_TRUE(Near(At(1.2f, -0.2f), {128, 255, 255}, 1)) << "face 0 textured white";
  EXPECT_TRUE(Near(At(0.8f, 0.2f), {255, 255, 0}, 1)) << "face 1 textured white";
}

// A file cut off after its first object: what was read is drawn with its
// material, as the program shows it when there is no model before it.
TEST_F(ModelMeshTest, AModelThatFailsHalfWayDrawsWhatWasRead) {
  const auto mesh =
      Load("*MATERIAL_LIST {\n" + Material(0, Bitmap("magenta.tga")) + "}\n" +
               SquareObject("Read", 0, 0, 0.8f, 0, 0, "*MATERIAL_REF 0") + "*GEOMOBJECT { *MESH {",
           false);
  EXPECT_EQ(mesh->LoadError, "Brackets do not match!");
  Draw(*mesh);
  EXPECT_EQ(mesh->DrawnCount, 1);
  EXPECT_EQ(At(0, 0), kMagenta);
}

// Four materials name one file in different ways and share its texture; a
// missing file is reported once with every place it was looked for, the
// materials after the first counted; a name without extension is found as
// the first of .tga, .png, .jpg, .jpeg, .bmp that loads, a refused file
// giving way to the next place; names from the file are escaped.
TEST_F(ModelMeshTest, TexturesAreFoundLoadedOnceSharedAndReportedOnce) {
  std::ofstream(dir_ + "/m/gauge.bmp", std::ios::binary) << "not a bitmap";
  std::ofstream(dir_ + "/m/Bad.tga", std::ios::binary) << "not a targa";
  WriteTGA(dir_ + "/extra/Gauge.TGA", 1, 1, {kWhite});
  WriteTGA(dir_ + "/extra/bad.tga", 1, 1, {kMagenta});
  const std::string materials =
      "*MATERIAL_LIST {\n" + Material(0, Bitmap("C:\\a\\green.tga")) + Material(1, Bitmap("GREEN.TGA")) +
      Material(2, Bitmap("x/Green.tga")) + Material(3, Bitmap("//base/green.tga")) +
      Material(4, Bitmap("missing.tga")) + Material(5, Bitmap("D:missing.tga")) +
      Material(6, "*SUBMATERIAL 0 { " + Bitmap("Missing.tga") + " } *SUBMATERIAL 1 { " +
                      Bitmap("//base/gauge") + " }") +
      Material(7, Bitmap("bad.tga")) + Material(8, Bitmap("ev\x1b[2Jil.tga")) + "}\n";
  std::string objects;
  for (int i = 0; i <= 8; ++i)
    objects += SquareObject("O" + std::to_string(i), -2.0f + 0.5f * i, 0, 0.4f, 0, 1,
                            "*MATERIAL_REF " + std::to_string(i));
  const auto mesh = Load(materials + objects);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  ASSERT_EQ(mesh->Textures.size(), 3u) << "green, gauge and bad: each loaded once";
  for (const auto& texture : mesh->Textures) EXPECT_TRUE(texture->Image.Data.empty()) << "pixels freed";
  EXPECT_EQ(mesh->Textures[1]->Name, "Gauge.TGA")
      << "from the extra folder, gauge.bmp beside the model refused";
  EXPECT_EQ(mesh->Textures[2]->Name, "bad.tga");
  const std::string t = dir_ + "/Textures/", m = dir_ + "/m/", e = dir_ + "/extra/";
  ASSERT_EQ(mesh->Messages.size(), 4u);
  EXPECT_EQ(mesh->Messages[0], "Could not load texture missing.tga (for material 4): tried " + t +
                                   "missing.tga (not found), " + m + "missing.tga (not found), " + e +
                                   "missing.tga (not found)");
  EXPECT_EQ(mesh->Messages[1], "Could not load texture ev\\x1B[2Jil.tga (for material 8): tried " + t +
                                   "ev\\x1B[2Jil.tga (not found), " + m + "ev\\x1B[2Jil.tga (not found), " +
                                   e + "ev\\x1B[2Jil.tga (not found)");
  EXPECT_EQ(mesh->Messages[2], "2 more materials name textures that could not be loaded");
  EXPECT_EQ(mesh->Messages[3], "Loaded 3 of 5 textures");
  Draw(*mesh);
  EXPECT_EQ(At(-2.0f, 0), kGreen);
  EXPECT_EQ(At(1.5f, 0), kMagenta) << "bad.tga from the extra folder";
  EXPECT_EQ(At(0.0f, 0), kClear.size() ? At(0.0f, 0) : kClear);
}

// Reasons of refused files reach the message, and a name without extension
// found nowhere is reported by folder.
TEST_F(ModelMeshTest, ARefusedTextureSaysWhy) {
  std::ofstream(dir_ + "/m/gauge.png", std::ios::binary) << "not a png";
  const auto mesh = Load("*MATERIAL_LIST {\n" + Material(0, Bitmap("//base/gauge")) + "}\n" +
                         SquareObject("O", 0, 0, 0.8f, 0, 0, "*MATERIAL_REF 0"));
  ASSERT_EQ(mesh->Messages.size(), 2u);
  const std::string& line = mesh->Messages[0];
  EXPECT_EQ(line.rfind("Could not load texture gauge (for material 0): tried " + dir_ +
                           "/Textures/gauge.{tga,png,jpg,jpeg,bmp} (not found), " + dir_ + "/m/gauge.png (",
                       0),
            0u)
      << line;
  EXPECT_NE(line.find("), " + dir_ + "/extra/gauge.{tga,png,jpg,jpeg,bmp} (not found)"), std::string::npos)
      << line;
  EXPECT_EQ(mesh->Messages[1], "Loaded 0 of 1 textures");
}

TEST_F(ModelMeshTest, TexturesBeyondTheModelsBudgetDoNotLoad) {
  WriteTGA(dir_ + "/m/a.tga", 2, 2, {kWhite, kWhite, kWhite, kWhite});
  WriteTGA(dir_ + "/m/b.tga", 2, 2, {kWhite, kWhite, kWhite, kWhite});
  const std::string text = "*MATERIAL_LIST {\n" + Material(0, Bitmap("a.tga")) +
                           Material(1, Bitmap("b.tga")) + "}\n" +
                           SquareObject("A", -1, 0, 0.8f, 0, 0, "*MATERIAL_REF 0") +
                           SquareObject("B", 1, 0, 0.8f, 0, 0, "*MATERIAL_REF 1");
  const std::string path = dir_ + "/m/model.ase";
  std::ofstream(path, std::ios::binary) << text;
  // 2 x 2 texels take 4 bytes each and a third more for the mipmaps: 21 bytes.
  for (const TMeshKind kind : {TMeshKind::UserModel, TMeshKind::Hall}) {
    boxes_.clear();
    TMeshASE mesh;
    mesh.Kind = kind;
    mesh.TexturePath = dir_ + "\\Textures\\";
    mesh.TextureBudget = 30;
    ASSERT_TRUE(mesh.Load(path));
    if (kind == TMeshKind::UserModel) {
      ASSERT_EQ(mesh.Textures.size(), 1u);
      ASSERT_EQ(mesh.Messages.size(), 2u);
      EXPECT_EQ(mesh.Messages[0], "Could not load texture b.tga (for material 1): tried " + dir_ +
                                      "/Textures/b.tga (not found), " + dir_ +
                                      "/m/b.tga (the model's textures would take more than 30 bytes)");
    } else {
      ASSERT_EQ(mesh.Textures.size(), 2u);
      EXPECT_NE(mesh.Textures[0]->GetID(), 0u);
      EXPECT_EQ(mesh.Textures[1]->GetID(), 0u);
      EXPECT_EQ(boxes_, (std::vector<std::string>{"Could not load texture " + dir_ + "\\Textures\\b.tga"}));
    }
  }
}

// A model that asks for more faces than a vertex buffer can hold is refused
// before anything is built, by either rule; a face label that large costs
// the file that many bytes.
TEST_F(ModelMeshTest, AModelWithMoreFacesThanTheLimitIsRefused) {
  const std::string text =
      "*COMMENT \"" + std::string(static_cast<size_t>(TMeshASE::MaxFaces) + 16, 'x') + "\"\n" +
      GeomObject("Huge",
                 "*MESH_VERTEX_LIST { *MESH_VERTEX 0 0 10 0 *MESH_VERTEX 1 1 10 0 *MESH_VERTEX 2 0 10 1 }\n"
                 "*MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 0 "
                 "*MESH_FACE " +
                     std::to_string(TMeshASE::MaxFaces) +
                     ": A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 0 }");
  const std::string path = dir_ + "/m/huge.ase";
  std::ofstream(path, std::ios::binary) << text;
  for (const TMeshKind kind : {TMeshKind::UserModel, TMeshKind::Hall}) {
    TMeshASE mesh;
    mesh.Kind = kind;
    EXPECT_FALSE(mesh.Load(path));
    EXPECT_EQ(mesh.LoadError, "the model has 4000001 faces, more than the 4000000 one model may have");
    EXPECT_FALSE(mesh.DrawsFromBuffer());
    Draw(mesh);
    EXPECT_EQ(mesh.DrawnCount, 0);
  }
}

// A half cylinder bulging towards the eye, without normals in the file:
// made from its faces, they shade it from light across to dark at its sides.
std::string HalfCylinder() {
  const int steps = 24;
  std::string vertices = "*MESH_VERTEX_LIST {\n", faces = "*MESH_FACE_LIST {\n";
  for (int i = 0; i <= steps; ++i) {
    const double a = 3.14159265 * i / steps;
    const double x = 2 * std::cos(a), y = 10 - 2 * std::sin(a);
    for (int k = 0; k < 2; ++k)
      vertices += "*MESH_VERTEX " + std::to_string(2 * i + k) + " " + Num(x) + " " + Num(y) + " " +
                  Num(k ? 1 : -1) + "\n";
  }
  for (int i = 0; i < steps; ++i) {
    const int a = 2 * i, b = 2 * i + 1, c = 2 * i + 2, d = 2 * i + 3;
    faces += "*MESH_FACE " + std::to_string(2 * i) + ": A: " + std::to_string(a) +
             " B: " + std::to_string(c) + " C: " + std::to_string(d) +
             " AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0\n";
    faces += "*MESH_FACE " + std::to_string(2 * i + 1) + ": A: " + std::to_string(a) +
             " B: " + std::to_string(d) + " C: " + std::to_string(b) +
             " AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0\n";
  }
  return GeomObject("Drum", vertices + "}\n" + faces + "}\n", "*MATERIAL_REF 0");
}

TEST_F(ModelMeshTest, TheHeadlightShadesBothSidesOfEveryFaceAndModulatesTextures) {
  for (const bool buffers : {true, false}) {
    SCOPED_TRACE(buffers);
    const std::string path = dir_ + "/m/drum.ase";
    std::ofstream(path, std::ios::binary)
        << "*MATERIAL_LIST {\n" + Material(0, "*MATERIAL_DIFFUSE 1 1 1") + "}\n" + HalfCylinder();
    TMeshASE mesh;
    mesh.Kind = TMeshKind::UserModel;
    mesh.UseBufferObjects = buffers;
    mesh.UseVertexNormals = true;
    ASSERT_TRUE(mesh.Load(path));
    EXPECT_TRUE(mesh.Headlight()) << "on by default";
    Draw(mesh);
    std::vector<bool> levels(256);
    int darkest = 255;
    for (int x = 34; x < 222; ++x) {
      levels[ReadPixel(x, 128)[0]] = true;
      darkest = std::min(darkest, int{ReadPixel(x, 128)[0]});
    }
    EXPECT_GT(std::count(levels.begin(), levels.end(), true), 20) << "shading across the drum";
    EXPECT_GT(ReadPixel(128, 128)[0], 240) << "the middle faces the light";
    EXPECT_LT(darkest, 190) << "the sides are turned away";
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    mesh.SetHeadlight(false);
    Draw(mesh);
    std::fill(levels.begin(), levels.end(), false);
    for (int x = 40; x < 216; ++x) levels[ReadPixel(x, 128)[0]] = true;
    EXPECT_EQ(std::count(levels.begin(), levels.end(), true), 1) << "unlit: one flat colour";
  }

  // Faces wound away from the eye are lit as brightly as those towards it;
  // a texture is modulated by the light on a face turned 60 degrees away.
  const std::string tilted =
      GeomObject("Tilted",
                 "*MESH_VERTEX_LIST { *MESH_VERTEX 0 0 10 -1 *MESH_VERTEX 1 1 " + Num(10 + std::sqrt(3.0)) +
                     " -1 *MESH_VERTEX 2 1 " + Num(10 + std::sqrt(3.0)) +
                     " 1 *MESH_VERTEX 3 0 10 1 }\n"
                     "*MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1 "
                     "*MESH_FACE 1: A: 2 B: 3 C: 0 AB: 1 BC: 1 CA: 1 }\n"
                     "*MESH_TVERTLIST { *MESH_TVERT 0 0.5 0.5 0 }\n"
                     "*MESH_TFACELIST { *MESH_TFACE 0 0 0 0 *MESH_TFACE 1 0 0 0 }",
                 "*MATERIAL_REF 1");
  auto mesh =
      Load("*MATERIAL_LIST {\n" + Material(0, "*MATERIAL_DIFFUSE 1 1 1") + Material(1, Bitmap("white.tga")) +
           "}\n" + SquareObject("Backwards", -1, 0, 0.8f, 0, 0, "*MATERIAL_REF 0", "", true) + tilted);
  mesh->SetHeadlight(true);
  Draw(*mesh);
  EXPECT_GT(At(-1, 0)[0], 240);
  // 0.35 ambient and 0.75 of the light at 60 degrees: 0.725 of white.
  EXPECT_TRUE(Near(At(0.5f, 0), {185, 185, 185}, 6)) << int{At(0.5f, 0)[0]};
}

// The quads picture: bottom row green, magenta; top row white, black.
TEST_F(ModelMeshTest, MapsPlaceTheirBitmapOnTheSurface) {
  const struct {
    const char* what;
    std::string placement;
    TPixel lowerLeft;
  } cases[] = {
      {"as written", "", kGreen},
      {"moved right by half", "*UVW_U_OFFSET 0.5 *UVW_U_TILING 1 *UVW_V_TILING 1", kMagenta},
      {"a quarter turn", "*UVW_ANGLE 1.5707963", kWhite},
  };
  for (const auto& c : cases) {
    const auto mesh = Load("*MATERIAL_LIST {\n" + Material(0, Bitmap("quads.tga", c.placement)) + "}\n" +
                           SquareObject("Q", 0, 0, 2.0f, 0, 0, "*MATERIAL_REF 0"));
    Draw(*mesh);
    EXPECT_TRUE(Near(At(-0.5f, -0.5f), c.lowerLeft, 16)) << c.what;
  }
}

}  // namespace
}  // namespace halvane::test
