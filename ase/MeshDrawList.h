// The mesh's draw list: the corners of every face the mesh draws, in draw
// order, grouped by object and, within an object made of convex solids, by
// solid with the solid's face planes. Built once from the document when the
// mesh loads, so that a frame reads no document list and checks no index.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ase/ASE.h"
#include "ase/ModelMaterials.h"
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
// one, (0, 0, 1). The colour is only sent for a model drawn by its
// surfaces (below).
struct TMeshCorner {
  float TexCoord[2];
  float FaceNormal[3];
  float VertexNormal[3];
  float Position[3];  // in the file's coordinates
  uint8_t Color[4];   // r, g, b, a
};

// A run of corners drawn with one texture and one face-culling choice: a
// convex solid (or the faces of one texture in it), whose back faces may go,
// or the faces of an object that is not made of them.
struct TMeshPart {
  int32_t First = 0;  // into Corners
  int32_t Count = 0;
  uint32_t FirstPlane = 0;  // into Planes
  uint32_t PlaneCount = 0;  // 0: not a convex solid, every face is drawn
  int32_t Texture = -1;     // the mesh's texture slot; -1: drawn untextured
};

struct TMeshObject {
  const TASEGeomObject* Object = nullptr;
  uint32_t FirstPart = 0;
  uint32_t PartCount = 0;
};

// How a model of the user's own is drawn: every face with the surface its
// material gives it, a texture slot, a colour and the map's transform of
// the texture coordinates. The colour is multiplied by the vertex colours
// where the object has them; normals the file lacks are made from the faces.
struct TMeshSurface {
  int32_t Texture = -1;  // the mesh's texture slot; -1: untextured
  float Color[4] = {1, 1, 1, 1};
  TUVTransform UV;
};
struct TMeshSurfaces {
  std::vector<TMeshSurface> Surfaces;
  // The index in Surfaces of the surface a face with this material id of
  // the object is drawn with.
  std::function<size_t(const TASEGeomObject& object, int32_t materialID)> SurfaceOf;
};

struct TMeshDrawList {
  std::vector<TMeshCorner> Corners;
  std::vector<TMeshPart> Parts;
  std::vector<TPlane> Planes;        // normals out of their solids, in the file's coordinates
  std::vector<TMeshObject> Objects;  // those with faces and vertices, in draw order
};

// A face with a corner or texture corner outside its list is left out, as
// is an object without a face or vertex list. The document must outlive the
// list (it points at the objects for their bounding volumes). Without
// surfaces, the bundled hall's rule: each object takes the texture slot of
// its first face's material number, and the corners' colours are white.
TMeshDrawList BuildDrawList(const TASEFile& file);
TMeshDrawList BuildDrawList(const TASEFile& file, const TMeshSurfaces& surfaces);

}  // namespace halvane
