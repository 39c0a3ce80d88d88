// How a model of the user's own takes its materials, as 3ds Max means them:
// the object's material reference, a Multi/Sub-Object material's part chosen
// by each face's material id, the bitmap a material names and where that file
// is looked for, and a map's texture-coordinate transform. No GL: the mesh
// and halvane-ase both use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ase/ASE.h"

namespace halvane {

// The material a face of the object is drawn with: the object's
// *MATERIAL_REF in the material list, and when that material has
// sub-materials the one the face's material id names, modulo their count
// (as the exporter's renderer takes it). A gap among the sub-materials falls
// back to the material itself. nullptr when the reference names no material.
const TASEMaterial* FaceMaterial(const TASEFile& file, const TASEGeomObject& object, int32_t materialID);

// The material's diffuse map when it names a bitmap; nullptr otherwise.
const TASEMap* DiffuseBitmap(const TASEMaterial& material);

// The file name part of a bitmap path written on the exporting machine: the
// text after its last backslash, slash or colon. Only it counts, so a model
// cannot reach outside the folders it is looked for in.
std::string BitmapFileName(const std::string& bitmap);

// The files a bitmap file name may be, in the order they are tried: in each
// folder (each ending in its separator) the name as written, or, when it has
// no extension, the name with .tga, .png, .jpg, .jpeg and .bmp.
std::vector<std::string> TextureCandidates(const std::string& name, const std::vector<std::string>& folders);
// The extensions tried for a name without one, in that order.
extern const char* const kTextureExtensions[5];

// A map's placement of its bitmap as an affine map of texture coordinates:
// u' = U[0] u + U[1] v + U[2], v' = V[0] u + V[1] v + V[2]. The bitmap moves
// by the offsets, turns by the angle (radians) and repeats by the tilings,
// the turn and the repeats about the bitmap's centre; a tiling of 0 (not
// written) counts as 1.
struct TUVTransform {
  float U[3] = {1, 0, 0};
  float V[3] = {0, 1, 0};
};
TUVTransform MapTransform(const TASEMap& map);

}  // namespace halvane
