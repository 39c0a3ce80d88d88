/*
 * Flattens an ASE document into one array of corners that can be drawn without looking up an index
 * again. For each object with faces and vertices, BuildDrawList binds the document's lists and
 * checks the faces, then appends one part per convex solid or a single part for the whole object.
 * Corners, parts and planes of all objects share three arrays, so each range is an offset and a
 * count taken from the array's size before and after appending. AddFace indexes without checks, so
 * a face must pass FaceDrawn first.
 */
#include "ase/MeshDrawList.h"

#include "ase/ConvexSolids.h"

namespace halvane {

namespace {

template <class T>
bool InList(int32_t index, const std::vector<T>& list) {
  // With 4 entries, index 3 passes while 4 and -1 fail.
  return index >= 0 && static_cast<size_t>(index) < list.size();
}

// The lists an object's draw reads, a missing one as an empty list.
struct TObjectLists {
  explicit TObjectLists(const TASEMesh& mesh)
      : faces(mesh.FaceList ? mesh.FaceList->Faces : noFaces),
        vertices(mesh.VertexList ? mesh.VertexList->Vertices : noVectors),
        tfaces(mesh.TFaceList ? mesh.TFaceList->TFaces : noTriples),
        tvertices(mesh.TVertexList ? mesh.TVertexList->TVertices : noVectors),
        faceNormals(mesh.Normals ? mesh.Normals->FaceNormals : noVectors),
        vertexNormals(mesh.Normals ? mesh.Normals->VertexNormals : noVectors),
        textured(!tfaces.empty() && !tvertices.empty()) {}

  // Face i is drawn: its corners, and when the object is textured its
  // texture corners, lie in their lists.
  bool FaceDrawn(size_t i) const {
    if (!CornersValid(faces[i], vertices)) return false;
    if (!textured) return true;
    // The texture face list may be shorter than the face list; a face beyond its end has no
    // texture corners to read.
    if (i >= tfaces.size()) return false;
    const TASETriple& t = tfaces[i];
    return InList(t.A, tvertices) && InList(t.B, tvertices) && InList(t.C, tvertices);
  }

  // Named empty lists keep both arms of each ?: an lvalue, so the references bind without copying
  // a list.
  static inline const std::vector<TASEFace> noFaces;
  static inline const std::vector<TVector3> noVectors;
  static inline const std::vector<TASETriple> noTriples;
  const std::vector<TASEFace>& faces;
  const std::vector<TVector3>& vertices;
  const std::vector<TASETriple>& tfaces;
  const std::vector<TVector3>& tvertices;
  const std::vector<TVector3>& faceNormals;
  const std::vector<TVector3>& vertexNormals;
  // Declared last because members are initialised in declaration order and this one reads tfaces
  // and tvertices.
  const bool textured;  // without texture coordinates at all the object is drawn untextured
};

void Put(float* to, const std::vector<TVector3>& list, size_t i) {
  const TVector3 v = i < list.size() ? list[i] : TVector3{0, 0, 1};
  to[0] = v.x;
  to[1] = v.y;
  to[2] = v.z;
}

void AddFace(const TObjectLists& lists, size_t i, std::vector<TMeshCorner>& corners) {
  const TASEFace& face = lists.faces[i];
  const int32_t at[3] = {face.A, face.B, face.C};
  // Texture face i belongs to face i by position; the zeros in texAt are never used as indices
  // when this is null.
  const TASETriple* tface = lists.textured ? &lists.tfaces[i] : nullptr;
  const int32_t texAt[3] = {tface ? tface->A : 0, tface ? tface->B : 0, tface ? tface->C : 0};
  for (int k = 0; k < 3; ++k) {
    TMeshCorner& c = corners.emplace_back();
    const size_t vertex = static_cast<size_t>(at[k]);
    c.TexCoord[0] = tface ? lists.tvertices[static_cast<size_t>(texAt[k])].x : 0.0f;
    c.TexCoord[1] = tface ? lists.tvertices[static_cast<size_t>(texAt[k])].y : 0.0f;
    // Indexed by face, so all three corners share it, while the vertex normal follows the corner's
    // vertex number.
    Put(c.FaceNormal, lists.faceNormals, i);
    Put(c.VertexNormal, lists.vertexNormals, vertex);
    Put(c.Position, lists.vertices, vertex);
  }
}

}  // namespace

bool CornersValid(const TASEFace& face, const std::vector<TVector3>& vertices) {
  return InList(face.A, vertices) && InList(face.B, vertices) && InList(face.C, vertices);
}

TMeshDrawList BuildDrawList(const TASEFile& file) {
  TMeshDrawList list;
  std::vector<TConvexSolid> solids;
  ForEachObject(file, [&](const TASEGeomObject& object) {
    const TASEMesh* mesh = object.Mesh.get();
    if (mesh == nullptr || !mesh->FaceList || mesh->FaceList->Faces.empty() || !mesh->VertexList) return;
    const TObjectLists lists(*mesh);
    // This reference stays valid because Objects grows only once per visit.
    TMeshObject& drawn = list.Objects.emplace_back();
    drawn.Object = &object;
    // The early return above guarantees that face 0 exists; its number is taken even if that face
    // is left out.
    drawn.Material = lists.textured ? lists.faces[0].MaterialID : -1;
    drawn.FirstPart = static_cast<uint32_t>(list.Parts.size());
    bool everyFace = true;
    for (size_t i = 0; i < lists.faces.size() && everyFace; ++i) everyFace = lists.FaceDrawn(i);
    // An eye outside a convex solid sees none of its back faces; a solid
    // with a face left out is open and shows them.
    if (everyFace && FindConvexSolids(lists.vertices, lists.faces, solids)) {
      for (const TConvexSolid& solid : solids) {
        TMeshPart& part = list.Parts.emplace_back();
        // With 90 corners already stored, a solid of 12 faces gets First 90, Count 36 and
        // PlaneCount 12.
        part.First = static_cast<int32_t>(list.Corners.size());
        part.FirstPlane = static_cast<uint32_t>(list.Planes.size());
        part.PlaneCount = static_cast<uint32_t>(solid.Planes.size());
        for (const size_t face : solid.Faces) AddFace(lists, face, list.Corners);
        list.Planes.insert(list.Planes.end(), solid.Planes.begin(), solid.Planes.end());
        part.Count = static_cast<int32_t>(list.Corners.size()) - part.First;
      }
    } else {
      // PlaneCount keeps its default 0, which marks the part as not convex; Count is 0 if no face
      // passes.
      TMeshPart& part = list.Parts.emplace_back();
      part.First = static_cast<int32_t>(list.Corners.size());
      for (size_t i = 0; i < lists.faces.size(); ++i)
        if (lists.FaceDrawn(i)) AddFace(lists, i, list.Corners);
      part.Count = static_cast<int32_t>(list.Corners.size()) - part.First;
    }
    drawn.PartCount = static_cast<uint32_t>(list.Parts.size()) - drawn.FirstPart;
  });
  return list;
}

}  // namespace halvane
