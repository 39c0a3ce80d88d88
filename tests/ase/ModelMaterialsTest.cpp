// The rules a user's model's materials follow, without GL: which material a
// face is drawn with, where its bitmap is looked for, and how a map places
// its bitmap.
#include "ase/ModelMaterials.h"

#include <cmath>

#include "tests/ase/ASETestText.h"

namespace halvane::test {
namespace {

class ModelMaterials : public ASETest {};

TEST_F(ModelMaterials, TheObjectsReferenceChoosesAndSubMaterialsGoByTheFacesIdModuloTheirCount) {
  const TASEFile file = ParseASE(
      "*MATERIAL_LIST { *MATERIAL 0 { *MATERIAL_NAME \"Plain\" }\n"
      "*MATERIAL 1 { *MATERIAL_NAME \"Multi\" *SUBMATERIAL 0 { *MATERIAL_NAME \"A\" }\n"
      "  *SUBMATERIAL 2 { *MATERIAL_NAME \"C\" } } }\n" +
      GeomObject("Plain", "", "*MATERIAL_REF 0") + GeomObject("Multi", "", "*MATERIAL_REF 1") +
      GeomObject("Beyond", "", "*MATERIAL_REF 2") + GeomObject("Negative", "", "*MATERIAL_REF -1"));
  const auto name = [&](int object, int32_t id) {
    const TASEMaterial* m = FaceMaterial(file, *file.GeomObjects[static_cast<size_t>(object)], id);
    return m ? m->Name : std::string("none");
  };
  const struct {
    int object;
    int32_t id;
    const char* material;
  } cases[] = {
      {0, 0, "Plain"},
      {0, 7, "Plain"},  // no sub-materials: the id does not count
      {1, 0, "A"},
      {1, 2, "C"},
      {1, 3, "A"},
      {1, 5, "C"},
      {1, -1, "C"},
      {1, 1, "C"},  // the gap falls back to the material itself, whose values the last
                    // sub-material set
      {2, 0, "none"},
      {3, 0, "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(name(c.object, c.id), c.material) << c.object << " " << c.id;
  EXPECT_EQ(
      FaceMaterial(ParseASE(GeomObject("Lone", "")), *ParseASE(GeomObject("Lone", "")).GeomObjects[0], 0),
      nullptr)
      << "no material list";
}

TEST_F(ModelMaterials, BitmapNamesAndTheFilesTriedForThem) {
  EXPECT_EQ(BitmapFileName("C:\\maps\\stone.jpg"), "stone.jpg");
  EXPECT_EQ(BitmapFileName("//base/bc_gaugesteam"), "bc_gaugesteam");
  EXPECT_EQ(BitmapFileName("D:wall.tga"), "wall.tga");
  EXPECT_EQ(BitmapFileName("maps/"), "");
  EXPECT_EQ(TextureCandidates("stone.jpg", {"a/", "b/"}),
            (std::vector<std::string>{"a/stone.jpg", "b/stone.jpg"}));
  EXPECT_EQ(
      TextureCandidates("gauge", {"a/"}),
      (std::vector<std::string>{"a/gauge.tga", "a/gauge.png", "a/gauge.jpg", "a/gauge.jpeg", "a/gauge.bmp"}));
}

// Where a surface point with texture coordinates (u, v) finds its texel.
std::pair<double, double> Placed(const TASEMap& map, double u, double v) {
  const TUVTransform t = MapTransform(map);
  return {t.U[0] * u + t.U[1] * v + t.U[2], t.V[0] * u + t.V[1] * v + t.V[2]};
}

TEST_F(ModelMaterials, MapsMoveTurnAndRepeatTheirBitmapAboutItsCentre) {
  const double quarter = std::acos(0.0);
  const struct {
    const char* what;
    float uOffset, vOffset, uTiling, vTiling, angle;
    double u, v;    // a point of the surface
    double tu, tv;  // the texel it shows
  } cases[] = {
      {"nothing written: tilings of 0 count as 1", 0, 0, 0, 0, 0, 0.3, 0.7, 0.3, 0.7},
      {"the bitmap moved right by a quarter", 0.25f, 0, 1, 1, 0, 0.5, 0.5, 0.25, 0.5},
      {"twice across in u, about the centre", 0, 0, 2, 1, 0, 0.75, 0.25, 1.0, 0.25},
      {"the centre stays where it repeats", 0, 0, 2, 3, 0, 0.5, 0.5, 0.5, 0.5},
      {"a quarter turn: the bitmap's right edge comes up", 0, 0, 1, 1, static_cast<float>(quarter), 0.5, 1.0,
       1.0, 0.5},
      // Back by the offset to (0.25, -0.5) from the centre, turned back to (-0.5, -0.25), doubled in v.
      {"moved, then turned and repeated in the bitmap's own axes", 0, 0.5f, 1, 2, static_cast<float>(quarter),
       0.75, 0.5, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    TASEMap map;
    map.UOffset = c.uOffset;
    map.VOffset = c.vOffset;
    map.UTiling = c.uTiling;
    map.VTiling = c.vTiling;
    map.Angle = c.angle;
    const auto [tu, tv] = Placed(map, c.u, c.v);
    EXPECT_NEAR(tu, c.tu, 1e-6) << c.what;
    EXPECT_NEAR(tv, c.tv, 1e-6) << c.what;
  }
}

}  // namespace
}  // namespace halvane::test
