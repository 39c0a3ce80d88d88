// The mesh's draw list: the corners of every face the mesh draws, in draw
// order, grouped by object and, within an object made of convex solids, by
// solid with the solid's face planes. Built once from the document when the
// mesh loads, so that a frame reads no document list and checks no index.
#pragma once

#include <cstdint>
#include <vector>

#include "ase/ASE.h"
#include "math/BaseTypes.h"

namespace halvane {

// Every geometry object in draw order: the top-level ones, then each group's.
template <class File, class Visit>
void ForEachObject(File& file, Visit&& visit) {
  for (const auto& object : file.GeomObjects) visit(*object);
  for (const auto& group : file.Groups)
    for (const auto& object : group->GeomObjects) visit(*object);
}

// The face's corners lie in the vertex list.
bool CornersValid(const TASEFace& face, const std::vector<TVector3>& vertices);

// One corner as GL takes it; both normals are kept so that the choice
// between them stays open after loading. A missing normal is GL's initial
// one, (0, 0, 1).
struct TMeshCorner {
  float TexCoord[2];
  float FaceNormal[3];
  float VertexNormal[3];
  float Position[3];  // in the file's coordinates
};

// A run of corners drawn with one face-culling choice: a convex solid, whose
// back faces may go, or the whole of an object that is not made of them.
struct TMeshPart {
  int32_t First = 0;  // into Corners
  int32_t Count = 0;
  uint32_t FirstPlane = 0;  // into Planes
  uint32_t PlaneCount = 0;  // 0: not a convex solid, every face is drawn
};

struct TMeshObject {
  const TASEGeomObject* Object = nullptr;
  int32_t Material = -1;  // its first face's material number; -1: no texture coordinates, drawn untextured
  uint32_t FirstPart = 0;
  uint32_t PartCount = 0;
};

struct TMeshDrawList {
  std::vector<TMeshCorner> Corners;
  std::vector<TMeshPart> Parts;
  std::vector<TPlane> Planes;        // normals out of their solids, in the file's coordinates
  std::vector<TMeshObject> Objects;  // those with faces and vertices, in draw order
};

// A face with a corner or texture corner outside its list is left out, as
// is an object without a face or vertex list. The document must outlive the
// list (it points at the objects for their bounding volumes).
TMeshDrawList BuildDrawList(const TASEFile& file);

}  // namespace halvane
