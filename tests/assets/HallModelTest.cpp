// The committed model as the program needs it: a 3ds Max export the reader
// accepts, its objects, group and materials, textures that exist under the
// names the materials give, complete meshes with consistent winding, and a
// hall placed around the viewer's starting point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/assets/DataFiles.h"

namespace halvane::test {
namespace {

struct TVec {
  double x = 0, y = 0, z = 0;
};

// Serves mesh faces and texture faces alike: the first index vertices, the second texture
// vertices. A texture face carries no material, so its material stays -1.
struct TFace {
  int a = 0, b = 0, c = 0, material = -1;
};

struct TObject {
  std::string name;
  bool inGroup = false;
  std::vector<TVec> vertices;
  std::vector<TFace> faces;
  size_t tvertices = 0;
  std::vector<TFace> tfaces;
  std::vector<TVec> faceNormals;
  std::vector<std::pair<int, TVec>> vertexNormals;  // vertex index, normal
  int materialRef = -1;
};

// A count still at -1 after reading means its keyword never appeared, which is different from a
// count of zero.
struct TModel {
  std::string text;
  std::vector<std::string> tokens;
  int materialCount = -1;
  std::vector<std::string> bitmaps;  // by material number
  std::vector<TObject> objects;
  int groups = 0;
  bool bracesBalanced = true;
};

// A plain walk over the export's tokens, enough to check the file; the
// engine's reader has its own tests.
TModel ReadModel() {
  TModel model;
  const TBytes bytes = ReadBytes(DataDir() + "Models/pillars2.ASE");
  model.text.assign(bytes.begin(), bytes.end());
  std::string token;
  // Splitting on white space drops the line ends and cuts quoted strings at their spaces, so text
  // stays beside tokens for checks on exact bytes, and strings are joined again where they matter.
  for (const char c : model.text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!token.empty()) model.tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) model.tokens.push_back(token);

  const std::vector<std::string>& t = model.tokens;
  // An index past the end gives 0.0 or -1 instead of a read outside the list, so a truncated file
  // shows up as wrong values in the tests. std::stoi stops at the first non-digit, so a label such
  // as "12:" reads as 12.
  const auto real = [&](size_t i) { return i < t.size() ? std::stod(t[i]) : 0.0; };
  const auto integer = [&](size_t i) { return i < t.size() ? std::stoi(t[i]) : -1; };
  const auto vec = [&](size_t i) { return TVec{real(i), real(i + 1), real(i + 2)}; };
  // A block is remembered by the depth at which its keyword stood, before its brace opened. For
  // *GEOMOBJECT at depth 0 the brace gives 1, an inner block goes to 2 and back to 1, and only the
  // object's own closing brace returns to 0 and ends it.
  int depth = 0, objectDepth = -1, groupDepth = -1, material = -1;
  TObject* object = nullptr;
  for (size_t i = 0; i < t.size(); ++i) {
    const std::string& k = t[i];
    if (k == "{") ++depth;
    if (k == "}") {
      if (--depth < 0) model.bracesBalanced = false;
      if (depth == objectDepth) object = nullptr;
      if (depth == groupDepth) groupDepth = -1;
    }
    if (k == "*MATERIAL_COUNT") model.materialCount = integer(i + 1);
    if (k == "*MATERIAL") material = integer(i + 1);
    // A path with spaces was cut into several tokens; they are joined with single spaces up to the
    // closing quote, and i moves along so that the pieces are not read as keywords.
    if (k == "*BITMAP" && material >= 0) {
      std::string value = t[++i];
      while (value.back() != '"' && i + 1 < t.size()) value += " " + t[++i];
      // Grown on demand: a material number that is skipped leaves an empty string, which the
      // texture test rejects.
      if (model.bitmaps.size() <= size_t(material)) model.bitmaps.resize(size_t(material) + 1);
      model.bitmaps[size_t(material)] = value.substr(1, value.size() - 2);
    }
    if (k == "*GROUP") {
      ++model.groups;
      groupDepth = depth;
    }
    if (k == "*GEOMOBJECT") {
      model.objects.emplace_back();
      // Growing the list may move its elements, so the pointer is taken again after each insertion
      // and no older one is used.
      object = &model.objects.back();
      object->inGroup = groupDepth >= 0;
      objectDepth = depth;
    }
    if (object == nullptr) continue;
    // Only the first name counts; a later *NODE_NAME inside the same object does not replace it.
    if (k == "*NODE_NAME" && object->name.empty()) object->name = t[i + 1];
    if (k == "*MESH_VERTEX") object->vertices.push_back(vec(i + 2));
    // The corners are labelled: in "*MESH_FACE 0: A: 1 B: 2 C: 3" the indices stand 3, 5 and 7
    // tokens after the keyword. A texture face has no labels, so there they follow one another.
    if (k == "*MESH_FACE") object->faces.push_back({integer(i + 3), integer(i + 5), integer(i + 7)});
    // The material number comes after the corners of its face, so it belongs to the face added
    // last.
    if (k == "*MESH_MTLID" && !object->faces.empty()) object->faces.back().material = integer(i + 1);
    if (k == "*MESH_TVERT") ++object->tvertices;
    if (k == "*MESH_TFACE") object->tfaces.push_back({integer(i + 2), integer(i + 3), integer(i + 4)});
    if (k == "*MESH_FACENORMAL") object->faceNormals.push_back(vec(i + 2));
    if (k == "*MESH_VERTEXNORMAL") object->vertexNormals.push_back({integer(i + 1), vec(i + 2)});
    if (k == "*MATERIAL_REF") object->materialRef = integer(i + 1);
  }
  if (depth != 0) model.bracesBalanced = false;
  return model;
}

// The file is read at the first call and the result is shared by the tests, which therefore get it
// as const.
const TModel& Model() {
  static const TModel model = ReadModel();
  return model;
}

TVec Sub(const TVec& a, const TVec& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
TVec Cross(const TVec& a, const TVec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const TVec& a, const TVec& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Length(const TVec& v) {
  return std::sqrt(Dot(v, v));
}
// The engine draws the Z-up file turned by -90 degrees about x.
TVec Turned(const TVec& v) {
  // The file's height z becomes y and its y becomes -z: (1, 2, 3) turns into (1, 3, -2).
  return {v.x, v.z, -v.y};
}

std::string FileNamePart(const std::string& path) {
  // "C:\maps\a.tga" gives "a.tga"; a path with neither separator comes back whole.
  const size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string UpperExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return ext;
}

TEST(HallModel, IsLaidOutAsA3dsMaxExport) {
  const TModel& m = Model();
  ASSERT_FALSE(m.text.empty()) << "Data/Models/pillars2.ASE is missing";
  // The first 25 bytes are compared in the raw text because the tokens no longer hold the tab and
  // the line end.
  EXPECT_EQ(m.text.substr(0, 25), "*3DSMAX_ASCIIEXPORT\t200\r\n");
  EXPECT_EQ(m.tokens.at(2), "*COMMENT");
  EXPECT_EQ(m.tokens.at(3).front(), '"');
  EXPECT_TRUE(m.bracesBalanced);
  // Windows line ends throughout: no LF without its CR.
  for (size_t i = 0; i < m.text.size(); ++i) {
    if (m.text[i] == '\n') {
      ASSERT_TRUE(i > 0 && m.text[i - 1] == '\r') << "bare LF at byte " << i;
    }
  }
  // The reader fixes the decimal separator at the first real number: all use a point.
  const std::regex commaNumber("-?[0-9]+,[0-9]+");
  for (const std::string& token : m.tokens) EXPECT_FALSE(std::regex_match(token, commaNumber)) << token;
  for (const char* block : {"*SCENE", "*MATERIAL_LIST", "*LIGHTOBJECT", "*CAMERAOBJECT"})
    EXPECT_NE(std::find(m.tokens.begin(), m.tokens.end(), block), m.tokens.end()) << block;
}

TEST(HallModel, HoldsTheHallObjectsOneGroupAndItsMaterials) {
  const TModel& m = Model();
  EXPECT_GE(m.objects.size(), 15u);
  EXPECT_EQ(m.groups, 1);
  EXPECT_GE(std::count_if(m.objects.begin(), m.objects.end(), [](const TObject& o) { return o.inGroup; }), 1);
  std::set<std::string> names;
  for (const TObject& o : m.objects)
    EXPECT_TRUE(names.insert(o.name).second) << "two objects named " << o.name;
  EXPECT_GE(m.materialCount, 4);
  // The list is as long as the highest material number plus one, so equality rules out a number
  // beyond the declared count.
  EXPECT_EQ(m.bitmaps.size(), size_t(m.materialCount));
}

TEST(HallModel, EveryMaterialNamesATextureInTheTextureFolder) {
  const TModel& m = Model();
  std::set<std::string> formats;
  for (size_t i = 0; i < m.bitmaps.size(); ++i) {
    SCOPED_TRACE("material " + std::to_string(i) + ": " + m.bitmaps[i]);
    ASSERT_FALSE(m.bitmaps[i].empty());
    // 3ds Max writes the artist's full Windows path; the engine keeps the name.
    EXPECT_NE(m.bitmaps[i].find(":\\"), std::string::npos);
    const std::string name = FileNamePart(m.bitmaps[i]);
    EXPECT_FALSE(FindIgnoringCase(DataDir() + "Textures", name).empty());
    const std::string ext = UpperExtension(name);
    EXPECT_TRUE(ext == ".JPG" || ext == ".BMP" || ext == ".TGA") << ext;
    formats.insert(ext);
  }
  EXPECT_EQ(formats, (std::set<std::string>{".BMP", ".JPG", ".TGA"}))
      << "every texture loader should be used";
}

TEST(HallModel, MeshesAreCompleteAndIndexWithinTheirLists) {
  const TModel& m = Model();
  for (const TObject& o : m.objects) {
    SCOPED_TRACE(o.name);
    // These three stop the test on failure, because the code below indexes all three lists with
    // one i and reads faces[0].
    ASSERT_FALSE(o.faces.empty());
    ASSERT_EQ(o.tfaces.size(), o.faces.size());
    ASSERT_EQ(o.faceNormals.size(), o.faces.size());
    // A vertex may have several normals, one for each face that uses it; the set only records that
    // it has at least one.
    std::set<int> normalled;
    for (const auto& [vertex, normal] : o.vertexNormals) normalled.insert(vertex);
    for (size_t i = 0; i < o.faces.size(); ++i) {
      const TFace& f = o.faces[i];
      const TFace& tf = o.tfaces[i];
      for (const int v : {f.a, f.b, f.c}) {
        ASSERT_TRUE(v >= 0 && size_t(v) < o.vertices.size()) << "face " << i;
        EXPECT_TRUE(normalled.count(v)) << "vertex " << v << " has no normal";
      }
      for (const int v : {tf.a, tf.b, tf.c}) ASSERT_TRUE(v >= 0 && size_t(v) < o.tvertices) << "tface " << i;
      // The engine textures an object by its first face's material number.
      EXPECT_EQ(f.material, o.faces[0].material) << "face " << i;
    }
    EXPECT_TRUE(o.faces[0].material >= 0 && o.faces[0].material < m.materialCount);
    EXPECT_EQ(o.materialRef, o.faces[0].material);
  }
}

TEST(HallModel, FacesWindCounterClockwiseAlongTheirNormals) {
  for (const TObject& o : Model().objects) {
    SCOPED_TRACE(o.name);
    for (size_t i = 0; i < o.faces.size(); ++i) {
      const TFace& f = o.faces[i];
      // The cross product of two edges from a points to the side from which a, b, c run
      // counter-clockwise, and its length is twice the triangle's area.
      const TVec winding = Cross(Sub(o.vertices[size_t(f.b)], o.vertices[size_t(f.a)]),
                                 Sub(o.vertices[size_t(f.c)], o.vertices[size_t(f.a)]));
      // Must hold before the division by this length below.
      ASSERT_GT(Length(winding), 1e-6) << "degenerate face " << i;
      EXPECT_NEAR(Length(o.faceNormals[i]), 1.0, 1e-3) << "face " << i;
      // For a unit normal this is the cosine of the angle between the two: above 0.999 allows
      // about 2.5 degrees, while a face wound the other way gives about -1.
      EXPECT_GT(Dot(winding, o.faceNormals[i]) / Length(winding), 0.999) << "face " << i;
    }
    for (const auto& [vertex, normal] : o.vertexNormals) EXPECT_NEAR(Length(normal), 1.0, 1e-3);
  }
}

TEST(HallModel, SurroundsTheViewerWithinTheFarDistance) {
  // Both points are in the drawn, y-up space, so vertices go through Turned before they are
  // compared.
  const TVec eye{0, 2, 0}, fire{0, 1, 0};
  double nearest = 0, farthest = 0;
  for (const TObject& o : Model().objects) {
    // The box starts at a real vertex, not at zero, or it would always include the origin.
    TVec lo = Turned(o.vertices.at(0)), hi = lo;
    for (const TVec& v : o.vertices) {
      const TVec p = Turned(v);
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      EXPECT_LT(Length(Sub(p, eye)), 50.0) << o.name << " reaches past the far plane";
    }
    for (const TVec& point : {eye, fire}) {
      // The test is against the object's bounding box, not its mesh, so an object that merely
      // bends around a point also fails. A point exactly on a side counts as outside.
      const bool inside = point.x > lo.x && point.x < hi.x && point.y > lo.y && point.y < hi.y &&
                          point.z > lo.z && point.z < hi.z;
      EXPECT_FALSE(inside) << o.name << " encloses (" << point.x << ", " << point.y << ", " << point.z << ")";
    }
    // Since both start at 0, nearest never drops below 0 and farthest never rises above it.
    nearest = std::max(nearest, hi.z);
    farthest = std::min(farthest, lo.z);
  }
  // The hall runs away from the viewer along -z, ending a little behind him.
  EXPECT_LT(farthest, -30.0);
  EXPECT_LT(nearest, 10.0);
}

}  // namespace
}  // namespace halvane::test
