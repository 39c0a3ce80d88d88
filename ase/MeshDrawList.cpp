/*
 * Flattens the objects of an ASE document into one array of corners, cut into parts that each have
 * one texture. For each object Build resolves its lists, tests whether its faces form convex
 * solids, and adds parts that refer to the shared corner and plane arrays by index. Without
 * surfaces an object takes a single texture number from its first face; with surfaces, faces are
 * grouped by texture, and colours, texture transforms and missing normals are worked out too.
 */
#include "ase/MeshDrawList.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "ase/ConvexSolids.h"

namespace halvane {

namespace {

template <class T>
bool InList(int32_t index, const std::vector<T>& list) {
  return index >= 0 && static_cast<size_t>(index) < list.size();
}

struct TDouble3 {
  double x = 0, y = 0, z = 0;
};

TDouble3 Minus(const TVector3& a, const TVector3& b) {
  // Widening the first operand makes the subtraction run in double, so the difference is not
  // rounded to float.
  return {double{a.x} - b.x, double{a.y} - b.y, double{a.z} - b.z};
}
TDouble3 Cross(const TDouble3& a, const TDouble3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const TDouble3& a) {
  return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}
// The unit vector along a, or (0, 0, 1), GL's initial normal, for none.
TVector3 Unit(const TDouble3& a) {
  const double length = Length(a);
  // Written as a negated comparison, the test also catches a NaN length, which would pass length
  // <= 0 unnoticed.
  if (!(length > 0) || !std::isfinite(length)) return {0, 0, 1};
  return {static_cast<float>(a.x / length), static_cast<float>(a.y / length),
          static_cast<float>(a.z / length)};
}
// The angle between a and b, 0 when either has no length.
double Angle(const TDouble3& a, const TDouble3& b) {
  const double la = Length(a), lb = Length(b);
  if (!(la > 0) || !(lb > 0)) return 0;
  // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN; the clamp
  // prevents that.
  return std::acos(std::clamp((a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb), -1.0, 1.0));
}

// The normals an object's file lacks, made from its faces: a face's own,
// and at each vertex the mean of the faces' normals around it, weighted by
// the face's angle at that vertex.
void MakeNormals(const std::vector<TASEFace>& faces, const std::vector<TVector3>& vertices,
                 std::vector<TVector3>* faceNormals, std::vector<TVector3>* vertexNormals) {
  std::vector<TDouble3> sums(vertexNormals ? vertices.size() : 0);
  // Skipped faces keep this default, so the list stays indexed by face number.
  if (faceNormals) faceNormals->assign(faces.size(), TVector3{0, 0, 1});
  for (size_t i = 0; i < faces.size(); ++i) {
    const TASEFace& face = faces[i];
    if (!CornersValid(face, vertices)) continue;
    const TVector3* corner[3] = {&vertices[static_cast<size_t>(face.A)],
                                 &vertices[static_cast<size_t>(face.B)],
                                 &vertices[static_cast<size_t>(face.C)]};
    // Corners counter-clockwise seen from outside give an outward normal: (0,0,0), (1,0,0),
    // (0,1,0) gives (0,0,1).
    const TDouble3 normal = Cross(Minus(*corner[1], *corner[0]), Minus(*corner[2], *corner[0]));
    const TVector3 unit = Unit(normal);
    if (faceNormals) (*faceNormals)[i] = unit;
    // A face without area has only the fallback normal, which would pull the vertex means towards
    // +Z.
    if (!vertexNormals || !(Length(normal) > 0)) continue;
    const int32_t at[3] = {face.A, face.B, face.C};
    for (int k = 0; k < 3; ++k) {
      // Weighting by angle makes the mean independent of how a flat side is cut: a square's corner
      // split by the diagonal adds 45 + 45 degrees, the same as 90 for an unsplit corner.
      const double weight =
          Angle(Minus(*corner[(k + 1) % 3], *corner[k]), Minus(*corner[(k + 2) % 3], *corner[k]));
      TDouble3& sum = sums[static_cast<size_t>(at[k])];
      sum.x += unit.x * weight;
      sum.y += unit.y * weight;
      sum.z += unit.z * weight;
    }
  }
  if (!vertexNormals) return;
  vertexNormals->resize(vertices.size());
  // A vertex that no usable face touches has a zero sum and gets (0, 0, 1) from Unit.
  for (size_t v = 0; v < vertices.size(); ++v) (*vertexNormals)[v] = Unit(sums[v]);
}

// The lists an object's draw reads, a missing one as an empty list; with
// madeNormals, the normals the file lacks are made.
struct TObjectLists {
  // The references bind to the mesh's own lists or to the static empty ones, so the mesh must
  // outlive this object. Members initialise in declaration order: textured reads tfaces and
  // tvertices and must stay declared after them.
  TObjectLists(const TASEMesh& mesh, bool makeNormals)
      : faces(mesh.FaceList ? mesh.FaceList->Faces : noFaces),
        vertices(mesh.VertexList ? mesh.VertexList->Vertices : noVectors),
        tfaces(mesh.TFaceList ? mesh.TFaceList->TFaces : noTriples),
        tvertices(mesh.TVertexList ? mesh.TVertexList->TVertices : noVectors),
        cfaces(mesh.CFaceList ? mesh.CFaceList->CFaces : noTriples),
        cvertices(mesh.CVertexList ? mesh.CVertexList->CVertices : noVectors),
        faceNormals(mesh.Normals ? &mesh.Normals->FaceNormals : &noVectors),
        vertexNormals(mesh.Normals ? &mesh.Normals->VertexNormals : &noVectors),
        textured(!tfaces.empty() && !tvertices.empty()) {
    if (!makeNormals) return;
    const bool makeFace = faceNormals->empty(), makeVertex = vertexNormals->empty();
    // Each kind of normal is made only when its list is empty; a list the file does supply is
    // kept, even if it is short.
    if (!makeFace && !makeVertex) return;
    MakeNormals(faces, vertices, makeFace ? &madeFaceNormals : nullptr,
                makeVertex ? &madeVertexNormals : nullptr);
    // From here the pointer may lead into this same object, so a copy of it would still point at
    // the original's list.
    if (makeFace) faceNormals = &madeFaceNormals;
    if (makeVertex) vertexNormals = &madeVertexNormals;
  }

  // Face i is drawn: its corners, and when the object is textured its
  // texture corners, lie in their lists.
  bool FaceDrawn(size_t i) const {
    if (!CornersValid(faces[i], vertices)) return false;
    if (!textured) return true;
    // The texture face list may be shorter than the face list; face i pairs with texture face i.
    if (i >= tfaces.size()) return false;
    const TASETriple& t = tfaces[i];
    return InList(t.A, tvertices) && InList(t.B, tvertices) && InList(t.C, tvertices);
  }

  static inline const std::vector<TASEFace> noFaces;
  static inline const std::vector<TVector3> noVectors;
  static inline const std::vector<TASETriple> noTriples;
  const std::vector<TASEFace>& faces;
  const std::vector<TVector3>& vertices;
  const std::vector<TASETriple>& tfaces;
  const std::vector<TVector3>& tvertices;
  const std::vector<TASETriple>& cfaces;
  const std::vector<TVector3>& cvertices;
  const std::vector<TVector3>* faceNormals;
  const std::vector<TVector3>* vertexNormals;
  const bool textured;  // without texture coordinates at all the object is drawn untextured
  std::vector<TVector3> madeFaceNormals;
  std::vector<TVector3> madeVertexNormals;
};

void Put(float* to, const std::vector<TVector3>& list, size_t i) {
  // An index past the end gives (0, 0, 1), which suits a missing normal. Position indices have
  // already passed FaceDrawn.
  const TVector3 v = i < list.size() ? list[i] : TVector3{0, 0, 1};
  to[0] = v.x;
  to[1] = v.y;
  to[2] = v.z;
}

uint8_t ColorByte(double value) {
  // Negative values and NaN both become 0. In between, values are rounded: 0.5 gives 127.5, stored
  // as 128.
  if (!(value > 0)) return 0;
  return value >= 1 ? 255 : static_cast<uint8_t>(std::lround(value * 255));
}

// Face i's three corners; with a surface, its colour times the vertex
// colours and its transform of the texture coordinates.
void AddFace(const TObjectLists& lists, size_t i, const TMeshSurface* surface,
             std::vector<TMeshCorner>& corners) {
  const TASEFace& face = lists.faces[i];
  const int32_t at[3] = {face.A, face.B, face.C};
  const TASETriple* tface = lists.textured ? &lists.tfaces[i] : nullptr;
  const int32_t texAt[3] = {tface ? tface->A : 0, tface ? tface->B : 0, tface ? tface->C : 0};
  const TASETriple* cface = surface && i < lists.cfaces.size() ? &lists.cfaces[i] : nullptr;
  // An index of -1 fails InList below, so a corner without a vertex colour counts as white and
  // leaves the surface's colour unchanged.
  const int32_t colorAt[3] = {cface ? cface->A : -1, cface ? cface->B : -1, cface ? cface->C : -1};
  for (int k = 0; k < 3; ++k) {
    TMeshCorner& c = corners.emplace_back();
    const size_t vertex = static_cast<size_t>(at[k]);
    const float u = tface ? lists.tvertices[static_cast<size_t>(texAt[k])].x : 0.0f;
    const float v = tface ? lists.tvertices[static_cast<size_t>(texAt[k])].y : 0.0f;
    if (surface) {
      const TUVTransform& t = surface->UV;
      // The third element is the offset: U = {2, 0, 0.5} with u = 0.25 gives 1.0.
      c.TexCoord[0] = t.U[0] * u + t.U[1] * v + t.U[2];
      c.TexCoord[1] = t.V[0] * u + t.V[1] * v + t.V[2];
    } else {
      c.TexCoord[0] = u;
      c.TexCoord[1] = v;
    }
    Put(c.FaceNormal, *lists.faceNormals, i);
    Put(c.VertexNormal, *lists.vertexNormals, vertex);
    Put(c.Position, lists.vertices, vertex);
    const TVector3 vertexColor = InList(colorAt[k], lists.cvertices)
                                     ? lists.cvertices[static_cast<size_t>(colorAt[k])]
                                     : TVector3{1, 1, 1};
    const float* color = surface ? surface->Color : nullptr;
    c.Color[0] = ColorByte(color ? double{color[0]} * vertexColor.x : 1.0);
    c.Color[1] = ColorByte(color ? double{color[1]} * vertexColor.y : 1.0);
    c.Color[2] = ColorByte(color ? double{color[2]} * vertexColor.z : 1.0);
    // Alpha comes from the surface alone; vertex colours scale only red, green and blue. Without a
    // surface all four bytes are 255.
    c.Color[3] = ColorByte(color ? color[3] : 1.0);
  }
}

// The parts of faces (in index order) that share planes: one part with the
// object's texture by the hall's rule, or one per texture by the faces'
// surfaces, each texture's faces in index order.
void AddParts(TMeshDrawList& list, const TObjectLists& lists, const std::vector<size_t>& faces,
              uint32_t firstPlane, uint32_t planeCount, int32_t hallTexture, const TMeshSurfaces* surfaces,
              const std::vector<size_t>& faceSurface) {
  const auto startPart = [&](int32_t texture) -> TMeshPart& {
    TMeshPart& part = list.Parts.emplace_back();
    // First is taken before any corner is added, so Count can later be found as the growth of
    // Corners.
    part.First = static_cast<int32_t>(list.Corners.size());
    part.FirstPlane = firstPlane;
    part.PlaneCount = planeCount;
    part.Texture = texture;
    return part;
  };
  if (surfaces == nullptr) {
    // This branch adds its part even when faces is empty, with a Count of 0; the branch by
    // surfaces then adds none.
    TMeshPart& part = startPart(hallTexture);
    for (const size_t face : faces) AddFace(lists, face, nullptr, list.Corners);
    part.Count = static_cast<int32_t>(list.Corners.size()) - part.First;
    return;
  }
  std::vector<size_t> order(faces);
  const auto textureOf = [&](size_t face) { return surfaces->Surfaces[faceSurface[face]].Texture; };
  // The stable sort keeps index order within a texture: faces 0 to 3 with textures 5, 2, 5, 2
  // become 1, 3, 0, 2, in two parts.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return textureOf(a) < textureOf(b); });
  for (size_t k = 0; k < order.size();) {
    const int32_t texture = textureOf(order[k]);
    const size_t first = list.Parts.size();
    startPart(texture);
    // The inner loop advances the outer loop's k, stopping at the first face of the next texture.
    for (; k < order.size() && textureOf(order[k]) == texture; ++k)
      AddFace(lists, order[k], &surfaces->Surfaces[faceSurface[order[k]]], list.Corners);
    TMeshPart& part = list.Parts[first];
    part.Count = static_cast<int32_t>(list.Corners.size()) - part.First;
  }
}

TMeshDrawList Build(const TASEFile& file, const TMeshSurfaces* surfaces) {
  TMeshDrawList list;
  std::vector<TConvexSolid> solids;
  std::vector<size_t> faces, faceSurface;
  ForEachObject(file, [&](const TASEGeomObject& object) {
    const TASEMesh* mesh = object.Mesh.get();
    // Objects without faces or a vertex list get no entry, so positions in Objects need not match
    // those in the file.
    if (mesh == nullptr || !mesh->FaceList || mesh->FaceList->Faces.empty() || !mesh->VertexList) return;
    const TObjectLists lists(*mesh, surfaces != nullptr);
    TMeshObject& drawn = list.Objects.emplace_back();
    // The entry points into the file's document, which must outlive the draw list.
    drawn.Object = &object;
    const int32_t hallTexture = lists.textured ? lists.faces[0].MaterialID : -1;
    drawn.FirstPart = static_cast<uint32_t>(list.Parts.size());
    faceSurface.clear();
    // Filled for every face, drawn or not, so that AddParts can look up a surface by face index.
    if (surfaces != nullptr)
      for (const TASEFace& face : lists.faces)
        faceSurface.push_back(surfaces->SurfaceOf(object, face.MaterialID));
    bool everyFace = true;
    for (size_t i = 0; i < lists.faces.size() && everyFace; ++i) everyFace = lists.FaceDrawn(i);
    // An eye outside a convex solid sees none of its back faces; a solid
    // with a face left out is open and shows them.
    if (everyFace && FindConvexSolids(lists.vertices, lists.faces, solids)) {
      for (const TConvexSolid& solid : solids) {
        // All parts of a solid share its whole range of planes, even when textures split its
        // faces, because being outside is a matter of the entire solid. A 12-triangle cube
        // following another such cube has FirstPlane 12 and PlaneCount 12.
        const uint32_t firstPlane = static_cast<uint32_t>(list.Planes.size());
        list.Planes.insert(list.Planes.end(), solid.Planes.begin(), solid.Planes.end());
        AddParts(list, lists, solid.Faces, firstPlane, static_cast<uint32_t>(solid.Planes.size()),
                 hallTexture, surfaces, faceSurface);
      }
    } else {
      faces.clear();
      for (size_t i = 0; i < lists.faces.size(); ++i)
        if (lists.FaceDrawn(i)) faces.push_back(i);
      // A plane count of 0 marks a part that belongs to no convex solid.
      AddParts(list, lists, faces, 0, 0, hallTexture, surfaces, faceSurface);
    }
    drawn.PartCount = static_cast<uint32_t>(list.Parts.size()) - drawn.FirstPart;
  });
  return list;
}

}  // namespace

bool CornersValid(const TASEFace& face, const std::vector<TVector3>& vertices) {
  return InList(face.A, vertices) && InList(face.B, vertices) && InList(face.C, vertices);
}

TMeshDrawList BuildDrawList(const TASEFile& file) {
  // The null surfaces select the single-texture path and leave missing normals unmade.
  return Build(file, nullptr);
}

TMeshDrawList BuildDrawList(const TASEFile& file, const TMeshSurfaces& surfaces) {
  return Build(file, &surfaces);
}

}  // namespace halvane
