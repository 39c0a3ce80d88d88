/*
 * Decides whether a triangle mesh consists wholly of closed convex solids, and gives each solid's
 * face indices and outward planes. Corners are first welded by position, then the directed edges
 * must pair up, then a union-find over the welded corners splits the faces into connected parts,
 * and each part is tested for convexity. The later steps index with the welded ids without
 * checking them, so the weld has to run first and succeed. The answer covers the whole mesh: one
 * bad face or one part that is not convex gives false and no solids.
 */
#include "ase/ConvexSolids.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <tuple>
#include <utility>

namespace halvane {

namespace {

// The convexity test measures each corner of a part against each of its faces, so its cost is this
// product. A cube of 12 triangles and 8 welded corners adds 96.
constexpr double kWorkLimit = 16e6;  // faces times corners, summed over the parts

struct TPoint {
  double x, y, z;
};

TPoint Minus(const TPoint& a, const TPoint& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

TPoint Cross(const TPoint& a, const TPoint& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(const TPoint& a, const TPoint& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Follows parents up to the entry that is its own parent. Each step also points the entry at its
// grandparent, which shortens later walks, so even a lookup changes the array.
int32_t Root(std::vector<int32_t>& parent, int32_t i) {
  while (parent[static_cast<size_t>(i)] != i) {
    parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    i = parent[static_cast<size_t>(i)];
  }
  return i;
}

// One id per distinct position among the vertices the faces use: a flat-sided
// export gives each side its own copies of the corners. -1 for unused ones.
bool WeldCorners(const std::vector<TVector3>& vertices, const std::vector<TASEFace>& faces,
                 std::vector<int32_t>& weld, std::vector<TPoint>& positions) {
  std::vector<int32_t> used;
  std::vector<uint8_t> seen(vertices.size(), 0);
  for (const TASEFace& face : faces) {
    for (const int32_t corner : {face.A, face.B, face.C}) {
      // Checked before the vertex is read; one index out of range rejects the whole mesh.
      if (corner < 0 || static_cast<size_t>(corner) >= vertices.size()) return false;
      const TVector3& v = vertices[static_cast<size_t>(corner)];
      // A NaN would break the strict ordering that the sort below needs.
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
      if (!seen[static_cast<size_t>(corner)]) used.push_back(corner);
      seen[static_cast<size_t>(corner)] = 1;
    }
  }
  auto key = [&](int32_t i) {
    const TVector3& v = vertices[static_cast<size_t>(i)];
    return std::make_tuple(v.x, v.y, v.z);
  };
  // Equal positions become neighbours, so comparing each with the one before finds all duplicates.
  // The match is exact: corners that differ by the least rounding stay apart.
  std::sort(used.begin(), used.end(), [&](int32_t a, int32_t b) { return key(a) < key(b); });
  weld.assign(vertices.size(), -1);
  for (size_t k = 0; k < used.size(); ++k) {
    if (k == 0 || key(used[k]) != key(used[k - 1])) {
      const TVector3& v = vertices[static_cast<size_t>(used[k])];
      positions.push_back({v.x, v.y, v.z});
    }
    weld[static_cast<size_t>(used[k])] = static_cast<int32_t>(positions.size() - 1);
  }
  return true;
}

// Every edge once in each direction: a closed surface, consistently wound.
bool EdgesPairUp(const std::vector<std::array<int32_t, 3>>& corners) {
  std::vector<uint64_t> edges;
  edges.reserve(corners.size() * 3);
  // The start goes in the high half and the end in the low half, so swapping the halves gives the
  // opposite edge: 1 to 2 is 0x0000000100000002, and its partner is 0x0000000200000001.
  auto edge = [](int32_t from, int32_t to) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) | static_cast<uint32_t>(to);
  };
  for (const auto& c : corners)
    for (int k = 0; k < 3; ++k)
      edges.push_back(edge(c[static_cast<size_t>(k)], c[static_cast<size_t>((k + 1) % 3)]));
  std::sort(edges.begin(), edges.end());
  // The same direction twice means two faces wound against each other, or more than two faces
  // meeting at an edge.
  if (std::adjacent_find(edges.begin(), edges.end()) != edges.end()) return false;
  return std::all_of(edges.begin(), edges.end(), [&](uint64_t e) {
    return std::binary_search(edges.begin(), edges.end(), (e << 32) | (e >> 32));
  });
}

// Every corner of the part on or behind each face's plane, some strictly
// behind. The tolerance allows for corners rounded to single precision.
// Gives each face's plane, normal outwards, in planes.
bool PartIsConvex(const std::vector<std::array<int32_t, 3>>& corners, const std::vector<size_t>& faces,
                  const std::vector<int32_t>& points, const std::vector<TPoint>& positions,
                  std::vector<TPlane>& planes) {
  TPoint low{DBL_MAX, DBL_MAX, DBL_MAX}, high{-DBL_MAX, -DBL_MAX, -DBL_MAX};
  double magnitude = 0.0;
  for (const int32_t p : points) {
    const TPoint& v = positions[static_cast<size_t>(p)];
    low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
    high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    magnitude = std::max({magnitude, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  }
  const TPoint size = Minus(high, low);
  const double extent = std::sqrt(Dot(size, size));
  // The second term grows with the distance from the origin, where single precision is coarser. An
  // extent of 100 and a largest coordinate of 1000 give 0.0001 + 0.00095, about 0.00105.
  const double tolerance = 1e-6 * extent + 8 * FLT_EPSILON * magnitude;
  for (const size_t f : faces) {
    const TPoint& a = positions[static_cast<size_t>(corners[f][0])];
    const TPoint normal = Cross(Minus(positions[static_cast<size_t>(corners[f][1])], a),
                                Minus(positions[static_cast<size_t>(corners[f][2])], a));
    const double length = std::sqrt(Dot(normal, normal));
    // The length is twice the triangle's area, hence the extent squared. The negated comparison
    // also rejects a NaN.
    if (!(length > 1e-12 * extent * extent)) return false;  // no area: no plane to trust
    bool behind = false;
    for (const int32_t p : points) {
      const double distance = Dot(normal, Minus(positions[static_cast<size_t>(p)], a)) / length;
      // A part wound inside out fails here too, because its corners then lie in front of its
      // faces.
      if (distance > tolerance) return false;
      behind = behind || distance < -tolerance;
    }
    // A flat part has all its corners within the tolerance of the plane and encloses nothing.
    if (!behind) return false;
    const TPoint unit{normal.x / length, normal.y / length, normal.z / length};
    // With this d, a point outside gives a positive value: a top face at z = 2 gives (0, 0, 1,
    // -2), and a point at z = 5 gives 3.
    planes.push_back({static_cast<float>(unit.x), static_cast<float>(unit.y), static_cast<float>(unit.z),
                      static_cast<float>(-Dot(unit, a))});
  }
  return true;
}

}  // namespace

bool FacesFormConvexSolids(const std::vector<TVector3>& vertices, const std::vector<TASEFace>& faces) {
  std::vector<TConvexSolid> solids;
  return FindConvexSolids(vertices, faces, solids);
}

// The planes of a solid stand in the same order as its faces, which are ascending indices into the
// given list. On false the list is empty, whatever it held before.
bool FindConvexSolids(const std::vector<TVector3>& vertices, const std::vector<TASEFace>& faces,
                      std::vector<TConvexSolid>& solids) {
  solids.clear();
  if (faces.empty()) return false;
  std::vector<int32_t> weld;
  std::vector<TPoint> positions;
  if (!WeldCorners(vertices, faces, weld, positions)) return false;

  std::vector<std::array<int32_t, 3>> corners;
  corners.reserve(faces.size());
  for (const TASEFace& face : faces) {
    const std::array<int32_t, 3> c{weld[static_cast<size_t>(face.A)], weld[static_cast<size_t>(face.B)],
                                   weld[static_cast<size_t>(face.C)]};
    // Two corners at one position leave a triangle without area, and its edge from a point to
    // itself would count as its own partner.
    if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) return false;
    corners.push_back(c);
  }
  if (!EdgesPairUp(corners)) return false;

  // The connected parts, each with its faces and its corners.
  std::vector<int32_t> parent(positions.size());
  std::iota(parent.begin(), parent.end(), 0);
  for (const auto& c : corners) {
    // Joining by welded corner also links solids that touch at a single point. Two cubes sharing
    // one corner become one part, which then fails the convexity test.
    parent[static_cast<size_t>(Root(parent, c[1]))] = Root(parent, c[0]);
    parent[static_cast<size_t>(Root(parent, c[2]))] = Root(parent, c[0]);
  }
  std::vector<std::pair<int32_t, size_t>> faceParts;  // (part, face)
  for (size_t f = 0; f < corners.size(); ++f) faceParts.emplace_back(Root(parent, corners[f][0]), f);
  std::vector<std::pair<int32_t, int32_t>> pointParts;  // (part, corner)
  for (int32_t p = 0; p < static_cast<int32_t>(positions.size()); ++p)
    pointParts.emplace_back(Root(parent, p), p);
  // Both lists are now grouped by ascending part id, so one forward pass over each is enough to
  // match faces with corners.
  std::sort(faceParts.begin(), faceParts.end());
  std::sort(pointParts.begin(), pointParts.end());

  double work = 0.0;
  std::vector<int32_t> partPoints;
  size_t nextPoint = 0;
  for (size_t first = 0; first < faceParts.size();) {
    const int32_t part = faceParts[first].first;
    TConvexSolid& solid = solids.emplace_back();
    for (; first < faceParts.size() && faceParts[first].first == part; ++first)
      solid.Faces.push_back(faceParts[first].second);
    partPoints.clear();
    while (nextPoint < pointParts.size() && pointParts[nextPoint].first < part) ++nextPoint;
    for (; nextPoint < pointParts.size() && pointParts[nextPoint].first == part; ++nextPoint)
      partPoints.push_back(pointParts[nextPoint].second);
    // The sum runs over all parts and is tested before the part is measured, so a part over the
    // limit costs no distance tests.
    work += static_cast<double>(solid.Faces.size()) * static_cast<double>(partPoints.size());
    if (work > kWorkLimit || !PartIsConvex(corners, solid.Faces, partPoints, positions, solid.Planes)) {
      // Drops the solids already accepted, so the caller gets no partial result.
      solids.clear();
      return false;
    }
  }
  return true;
}

}  // namespace halvane
