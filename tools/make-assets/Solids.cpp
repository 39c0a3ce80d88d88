// Builds the generated models' solids face by face.
#include "tools/make-assets/Solids.h"

#include <algorithm>
#include <cmath>

namespace halvane::assets {
namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

void AddPolygon(TMeshDef& mesh, const std::vector<TVec3>& corners, double scale, const TVec3& longAxis,
                int smoothing) {
  // The first three corners alone fix the plane, so they must not lie on one line.
  const TVec3 normal = Unit(Cross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0])));
  // right, up and normal form a right-handed frame: right = up x normal.
  const TVec3 up = std::fabs(normal.z) > 0.7 ? Unit(Cross(normal, longAxis))
                                             : Unit(Sub(TVec3{0, 0, 1}, Times(normal, normal.z)));
  // For a face pointing straight up with longAxis along x, up becomes y and right becomes x. A
  // longAxis parallel to such a face's normal would leave up without a direction.
  const TVec3 right = Cross(up, normal);
  const int first = int(mesh.vertices.size());
  for (const TVec3& corner : corners) {
    mesh.vertices.push_back(corner);
    mesh.normals.push_back(normal);
    // Measured from the model's origin rather than from the first corner, so coplanar polygons
    // with the same scale and axes continue one another's pattern.
    mesh.tvertices.push_back({Dot(corner, right) / scale, Dot(corner, up) / scale, 0});
  }
  const int last = first + int(corners.size()) - 1;
  // A quad gives the triangles 0 1 2 and 0 2 3. Their shared edge 0-2 is flagged false in both,
  // while the outline's edges stay true.
  for (int i = first + 1; i < last; ++i)
    mesh.faces.push_back({first, i, i + 1, i == first + 1, true, i + 1 == last, smoothing});
}

// The outlines are taken by value because they may be reversed here. Corner i of the bottom is
// joined to corner i of the top, so both need the same count.
void AddLoft(TMeshDef& mesh, std::vector<TVec3> bottom, std::vector<TVec3> top, double scale,
             const TVec3& longAxis) {
  // Outlines that run clockwise about the loft's axis are turned round.
  TVec3 turn, bottomCentre, topCentre;
  const size_t n = bottom.size();
  for (size_t i = 0; i < n; ++i) {
    // Summed round the closed outline, these products give a vector along its normal, twice its
    // area long, wherever the origin lies.
    const TVec3 c = Cross(bottom[i], bottom[(i + 1) % n]);
    turn = {turn.x + c.x, turn.y + c.y, turn.z + c.z};
    bottomCentre = {bottomCentre.x + bottom[i].x, bottomCentre.y + bottom[i].y, bottomCentre.z + bottom[i].z};
    topCentre = {topCentre.x + top[i].x, topCentre.y + top[i].y, topCentre.z + top[i].z};
  }
  // The centres are plain sums, not averages, which is enough because only the sign counts. A
  // bottom running counter-clockwise seen from above, with the top above it, gives a positive
  // product and is kept.
  if (Dot(turn, Sub(topCentre, bottomCentre)) < 0) {
    // Both are reversed together so that corners with the same index still face each other.
    std::reverse(bottom.begin(), bottom.end());
    std::reverse(top.begin(), top.end());
  }
  std::vector<TVec3> underside{bottom.front()};  // seen from below, the bottom runs the other way
  // Corners 0 1 2 3 become 0 3 2 1: stopping one short of rend() leaves out corner 0, which is
  // already in place.
  underside.insert(underside.end(), bottom.rbegin(), bottom.rend() - 1);
  AddPolygon(mesh, underside, scale, longAxis, 2);
  AddPolygon(mesh, top, scale, longAxis, 3);
  // Each side gets a smoothing number of its own, starting after the caps' 2 and 3, so no two flat
  // faces of the loft share one.
  for (size_t side = 0; side < n; ++side) {
    const size_t next = (side + 1) % n;
    AddPolygon(mesh, {bottom[side], bottom[next], top[next], top[side]}, scale, longAxis, 4 + int(side));
  }
}

void AddBlock(TMeshDef& mesh, const TVec3& bottomCentre, double bottomHalfX, double bottomHalfY, double topZ,
              double topHalfX, double topHalfY, double scale) {
  const double z0 = bottomCentre.z, cx = bottomCentre.x, cy = bottomCentre.y;
  // Both rectangles start at the low x, low y corner and run the same way, which gives AddLoft its
  // matching pairs.
  const std::vector<TVec3> bottom = {{cx - bottomHalfX, cy - bottomHalfY, z0},
                                     {cx + bottomHalfX, cy - bottomHalfY, z0},
                                     {cx + bottomHalfX, cy + bottomHalfY, z0},
                                     {cx - bottomHalfX, cy + bottomHalfY, z0}};
  const std::vector<TVec3> top = {{cx - topHalfX, cy - topHalfY, topZ},
                                  {cx + topHalfX, cy - topHalfY, topZ},
                                  {cx + topHalfX, cy + topHalfY, topZ},
                                  {cx - topHalfX, cy + topHalfY, topZ}};
  // The texture's u follows the longer side of the bottom on horizontal faces. A square bottom
  // takes x.
  const TVec3 longAxis = bottomHalfY > bottomHalfX ? TVec3{0, 1, 0} : TVec3{1, 0, 0};
  AddLoft(mesh, bottom, top, scale, longAxis);
}

void AddBox(TMeshDef& mesh, const TVec3& min, const TVec3& max, double scale) {
  const double hx = (max.x - min.x) / 2, hy = (max.y - min.y) / 2;
  AddBlock(mesh, {min.x + hx, min.y + hy, min.z}, hx, hy, max.z, hx, hy, scale);
}

void AddCylinder(TMeshDef& mesh, const TVec3& bottomCentre, double radius, double top, int sides,
                 double scale) {
  const int ring = int(mesh.vertices.size());
  const double circumference = 2 * kPi * radius;
  // One column more than there are sides: the last repeats the first one's position but carries
  // the final u, so the last side doesn't run the texture backwards to 0.
  for (int i = 0; i <= sides; ++i) {
    const double angle = 2 * kPi * i / sides;
    const TVec3 radial{std::cos(angle), std::sin(angle), 0};
    // Rounding to whole copies makes the texture meet itself at the seam: radius 1 at scale 2
    // gives 3.14, so 3 copies. The minimum of 1 keeps a thin cylinder from getting none.
    const double u = std::max(1.0, std::round(circumference / scale)) * i / sides;
    for (const double z : {bottomCentre.z, top}) {
      mesh.vertices.push_back({bottomCentre.x + radius * radial.x, bottomCentre.y + radius * radial.y, z});
      mesh.normals.push_back(radial);
      mesh.tvertices.push_back({u, z / scale, 0});
    }
  }
  for (int i = 0; i < sides; ++i) {
    // Each column pushed its bottom vertex and then its top one, hence the step of 2 to the next
    // column.
    const int b0 = ring + 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    mesh.faces.push_back({b0, b1, t1, true, true, false, 1});
    mesh.faces.push_back({b0, t1, t0, false, true, true, 1});
  }
  // The caps need vertices of their own because their normals point along z, not outwards like
  // those of the sides.
  for (const bool isTop : {false, true}) {
    const double z = isTop ? top : bottomCentre.z;
    const TVec3 normal{0, 0, isTop ? 1.0 : -1.0};
    const int centre = int(mesh.vertices.size());
    mesh.vertices.push_back({bottomCentre.x, bottomCentre.y, z});
    mesh.normals.push_back(normal);
    mesh.tvertices.push_back({bottomCentre.x / scale, bottomCentre.y / scale, 0});
    for (int i = 0; i < sides; ++i) {
      const double angle = 2 * kPi * i / sides;
      const TVec3 p{bottomCentre.x + radius * std::cos(angle), bottomCentre.y + radius * std::sin(angle), z};
      mesh.vertices.push_back(p);
      mesh.normals.push_back(normal);
      mesh.tvertices.push_back({p.x / scale, p.y / scale, 0});
    }
    for (int i = 0; i < sides; ++i) {
      // Unlike the sides, a cap's ring has no doubled vertex, so the last triangle wraps round:
      // with 8 sides, i = 7 joins centre + 8 to centre + 1.
      const int a = centre + 1 + i, b = centre + 1 + (i + 1) % sides;
      if (isTop)
        mesh.faces.push_back({centre, a, b, false, true, false, 0});
      else
        mesh.faces.push_back({centre, b, a, false, true, false, 0});
    }
  }
}

TGeomObjectDef MakeObject(const std::string& name, int material, TMeshDef mesh) {
  // The bounds start from a real vertex, since starting from zero would wrongly stretch them to
  // the origin. The mesh therefore must not be empty.
  TVec3 min = mesh.vertices.front(), max = min;
  for (const TVec3& v : mesh.vertices) {
    min = {std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z)};
    max = {std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z)};
  }
  return {name, {(min.x + max.x) / 2, (min.y + max.y) / 2, min.z}, material, std::move(mesh)};
}

}  // namespace halvane::assets
