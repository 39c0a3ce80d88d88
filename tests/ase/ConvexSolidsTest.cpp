/*
 * Checks FacesFormConvexSolids against small solids built in code, then against the objects of the
 * program's hall model. Helpers append vertices and faces to a TSolid; a table of cases takes
 * these sound shapes as they are or damages one property, such as closure, winding or index range,
 * and states the expected answer. Many cases edit faces by index, so they depend on the order in
 * which AddBox emits its sides. The hall test needs its model on disk and is skipped without it.
 */
#include "ase/ConvexSolids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "math/DecimalSeparator.h"
#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

struct TSolid {
  std::vector<TVector3> vertices;
  std::vector<TASEFace> faces;
};

TVector3 Sub(const TVector3& a, const TVector3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Dot(const TVector3& a, const TVector3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Right-handed product: for a triangle wound counter-clockwise as seen by the viewer, the cross
// product of its edges from the first corner points towards the viewer.
TVector3 Cross(const TVector3& a, const TVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Appends without looking for an equal position, so corners at one point get separate indices
// unless the caller reuses the returned one.
int Vertex(TSolid& s, const TVector3& v) {
  s.vertices.push_back(v);
  return static_cast<int>(s.vertices.size() - 1);
}

// The values after the corners are the same for every face, so the cases differ only in geometry
// and indices.
void Face(TSolid& s, int a, int b, int c) {
  s.faces.push_back({a, b, c, true, true, true, 0, 0});
}

// A box whose sides each have their own four corners, as a flat-sided
// export writes them, wound counter-clockwise seen from outside.
void AddBox(TSolid& s, const TVector3& low, const TVector3& high) {
  // Any point inside the box would do here: it only tells outwards from inwards for each side.
  const TVector3 centre{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
  for (int axis = 0; axis < 3; ++axis) {
    for (const bool top : {false, true}) {
      TVector3 corners[4];
      // Taking the axes cyclically makes u cross v point along +axis, so the untouched corner
      // order faces outwards on the high side only.
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const int around[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (int k = 0; k < 4; ++k) {
        float p[3];
        p[axis] = top ? (&high.x)[axis] : (&low.x)[axis];
        p[u] = around[k][0] ? (&high.x)[u] : (&low.x)[u];
        p[v] = around[k][1] ? (&high.x)[v] : (&low.x)[v];
        corners[k] = {p[0], p[1], p[2]};
      }
      const TVector3 normal = Cross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0]));
      // Exchanging the second and fourth corners reverses the winding and keeps the first in
      // place. On the low x side of Box() the order (0,0,0), (0,2,0), (0,2,3), (0,0,3) gives a
      // normal along +x, into the box, so it becomes (0,0,0), (0,0,3), (0,2,3), (0,2,0).
      if (Dot(normal, Sub(corners[0], centre)) < 0) std::swap(corners[1], corners[3]);
      int ids[4];
      for (int k = 0; k < 4; ++k) ids[k] = Vertex(s, corners[k]);
      // Each side adds two faces split along the diagonal from corner 0 to 2, starting at face 4 *
      // axis + 2 * top. The high z side is therefore 8 + 2 = 10 and 11.
      Face(s, ids[0], ids[1], ids[2]);
      Face(s, ids[0], ids[2], ids[3]);
    }
  }
}

TSolid Box() {
  TSolid s;
  AddBox(s, {0, 0, 0}, {1, 2, 3});
  return s;
}

// The box with its top side (z = 3, faces 10 and 11) replaced by four
// triangles meeting at a point at height z: above 3 a roof, below it a dent.
TSolid BoxWithApex(float z) {
  TSolid s = Box();
  const TASEFace first = s.faces[10], second = s.faces[11];
  s.faces.resize(10);
  const int apex = Vertex(s, {0.5f, 1.0f, z});
  // The two triangles share the diagonal A-C, so the first one's corners and the second's last
  // give the rim in outward winding. The new triangles keep that direction, which leaves the dent
  // closed and properly wound: only its shape is wrong.
  const int ring[4] = {first.A, first.B, first.C, second.C};
  for (int k = 0; k < 4; ++k) Face(s, ring[k], ring[(k + 1) % 4], apex);
  return s;
}

// An upright prism of n sides with fans for its caps, as the program's hall
// makes its pillar shafts.
TSolid Prism(int n, float radius, float x, float y) {
  // Unlike AddBox, sides and caps share their rim vertices, so n = 16 gives 2 + 32 vertices and 64
  // faces. Far from the origin the rim positions are coarsely rounded: near 35 a float moves in
  // steps of about 0.000004.
  TSolid s;
  const int bottomCentre = Vertex(s, {x, y, 0});
  const int topCentre = Vertex(s, {x, y, 4});
  std::vector<int> bottom, top;
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * 3.14159265358979 * i / n;
    const float px = x + radius * static_cast<float>(std::cos(angle));
    const float py = y + radius * static_cast<float>(std::sin(angle));
    bottom.push_back(Vertex(s, {px, py, 0}));
    top.push_back(Vertex(s, {px, py, 4}));
  }
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    Face(s, bottom[i], bottom[j], top[j]);
    Face(s, bottom[i], top[j], top[i]);
    Face(s, topCentre, top[i], top[j]);
    // The bottom fan runs from j to i, against the top fan, because its outside is below.
    Face(s, bottomCentre, bottom[j], bottom[i]);
  }
  return s;
}

TEST(ConvexSolidsTest, ClosedConvexOutwardWoundPartsPassAndAnythingElseFails) {
  struct TCase {
    const char* what;
    std::function<TSolid()> make;
    bool convex;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const TCase cases[] = {
      {"a box with its own corners per side", Box, true},
      {"a box sharing its eight corners",
       [] {
         TSolid s = Box();
         // Point every face at the first copy of each position.
         for (TASEFace& f : s.faces)
           for (int32_t* corner : {&f.A, &f.B, &f.C})
             for (int32_t i = 0; i < *corner; ++i)
               if (Dot(Sub(s.vertices[i], s.vertices[*corner]), Sub(s.vertices[i], s.vertices[*corner])) == 0)
                 *corner = i;
         // Lowering the corner also ends the loop, whose bound it is, so the lowest matching index
         // wins. Exact comparison suffices because the copies take their coordinates from the same
         // two box corners. The replaced vertices stay in the list, unused.
         return s;
       },
       true},
      {"a sixteen-sided shaft with fan caps, far from the origin", [] { return Prism(16, 0.38f, -4, 35); },
       true},
      {"two boxes apart",
       [] {
         TSolid s = Box();
         AddBox(s, {5, 5, 5}, {6, 6, 6});
         return s;
       },
       true},
      {"two boxes through each other",
       [] {
         TSolid s = Box();
         // The boxes overlap without sharing a vertex position. Their union is not convex, yet
         // true is expected because each closed part counts by itself.
         AddBox(s, {0.5f, 0.5f, 0.5f}, {4, 4, 4});
         return s;
       },
       true},
      {"a roof on the box", [] { return BoxWithApex(4); }, true},
      {"a dent in the box", [] { return BoxWithApex(2); }, false},
      {"a side missing",
       [] {
         TSolid s = Box();
         // Drops faces 10 and 11, leaving the four top edges with a face on one side only.
         s.faces.resize(10);
         return s;
       },
       false},
      {"one face wound the other way",
       [] {
         TSolid s = Box();
         // In a consistently wound surface two neighbours run along their shared edge in opposite
         // directions; this face now runs the same way as its neighbours.
         std::swap(s.faces[4].B, s.faces[4].C);
         return s;
       },
       false},
      {"every face wound inwards",
       [] {
         TSolid s = Box();
         // Every edge still has its opposite partner here, so matching edges alone cannot reject
         // this case; the direction of the normals must.
         for (TASEFace& f : s.faces) std::swap(f.B, f.C);
         return s;
       },
       false},
      {"a face twice",
       [] {
         TSolid s = Box();
         s.faces.push_back(s.faces[0]);
         return s;
       },
       false},
      {"a flat sheet, both sides",
       [] {
         TSolid s;
         const int a = Vertex(s, {0, 0, 0}), b = Vertex(s, {1, 0, 0}), c = Vertex(s, {0, 1, 0});
         // The two faces pair up on every edge but enclose no volume.
         Face(s, a, b, c);
         Face(s, a, c, b);
         return s;
       },
       false},
      {"a face with two corners at one point",
       [] {
         TSolid s = Box();
         s.faces[0].B = s.faces[0].A;
         return s;
       },
       false},
      {"a side split at a point of its neighbour's edge",
       [] {
         TSolid s = Box();
         // Split face 0 at the middle of its edge A-B: the neighbour across
         // that edge still uses the whole edge.
         const TASEFace f = s.faces[0];
         const TVector3 &a = s.vertices[f.A], &b = s.vertices[f.B];
         // The midpoint is worked out before Vertex grows the list, which may invalidate a and b,
         // so neither may be read afterwards. For this face A is (0,0,0) and B is (0,0,3), putting
         // the new vertex at (0,0,1.5).
         const int middle = Vertex(s, {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2});
         s.faces[0] = {f.A, middle, f.C, true, true, true, 0, 0};
         Face(s, middle, f.B, f.C);
         return s;
       },
       false},
      {"a corner past the vertex list",
       [] {
         TSolid s = Box();
         // Box() has 24 vertices, so valid indices end at 23.
         s.faces[3].C = 99;
         return s;
       },
       false},
      {"a negative corner",
       [] {
         TSolid s = Box();
         s.faces[3].C = -1;
         return s;
       },
       false},
      {"a corner that is not a number",
       [nan] {
         TSolid s = Box();
         // Vertex 0 is a corner of faces 0 and 1, so the value is really used, unlike the infinite
         // one in the next test.
         s.vertices[0].x = nan;
         return s;
       },
       false},
      {"no faces",
       [] {
         return TSolid{Box().vertices, {}};
       },
       false},
  };
  for (const TCase& c : cases) {
    const TSolid s = c.make();
    EXPECT_EQ(FacesFormConvexSolids(s.vertices, s.faces), c.convex) << c.what;
  }
}

TEST(ConvexSolidsTest, UnusedVerticesDoNotCount) {
  TSolid s = Box();
  // No face refers to the two added vertices. If they entered a size or centre computed over the
  // whole list, the infinity would spoil it.
  s.vertices.push_back({std::numeric_limits<float>::infinity(), 0, 0});
  s.vertices.push_back({100, 100, 100});
  EXPECT_TRUE(FacesFormConvexSolids(s.vertices, s.faces));
}

// The program's hall is built of boxes, blocks and prisms, so the mesh can
// leave out every object's back faces once it is beyond the near plane.
TEST(ConvexSolidsTest, EveryObjectOfTheProgramsHallIsMadeOfConvexSolids) {
  const std::string path = SourceDir() + "/Data/Models/pillars2.ASE";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no Data/Models/pillars2.ASE";
  // Clears a separator choice left by an earlier test in the same process before the model's
  // numbers are read.
  ForgetDecimalSeparatorChoice();
  TASEFile hall;
  hall.LoadFromFile(path);
  // The pointers borrow from hall, which must outlive them. Grouped objects are held apart from
  // the top-level ones, so both lists are gathered.
  std::vector<const TASEGeomObject*> objects;
  for (const auto& object : hall.GeomObjects) objects.push_back(object.get());
  for (const auto& group : hall.Groups)
    for (const auto& object : group->GeomObjects) objects.push_back(object.get());
  // Keeps the loop below from passing on a model that yielded few or no objects.
  ASSERT_GE(objects.size(), 15u);
  for (const TASEGeomObject* object : objects) {
    // An object lacking any of these parts ends the test here, before the next line dereferences
    // them.
    ASSERT_TRUE(object->Mesh && object->Mesh->VertexList && object->Mesh->FaceList) << object->Name;
    EXPECT_TRUE(FacesFormConvexSolids(object->Mesh->VertexList->Vertices, object->Mesh->FaceList->Faces))
        << object->Name;
  }
}

}  // namespace
}  // namespace halvane::test
