// Whether a mesh's faces make up convex solids, and which: the mesh draw
// leaves a solid's back faces out while the eye is outside it, because from
// there every back face lies behind one of the solid's own front faces.
#pragma once

#include <vector>

#include "ase/ASE.h"
#include "math/BaseTypes.h"

namespace halvane {

// One convex solid of a mesh: its faces (indices into the face list) and the
// plane of each, normalised with the normal pointing out of the solid.
struct TConvexSolid {
  std::vector<size_t> Faces;
  std::vector<TPlane> Planes;  // Planes[k] is the plane of Faces[k]
};

// True when the faces fall into connected parts each of which is a closed,
// convex solid wound counter-clockwise seen from outside: corners at the same
// position count as one, every edge is used once in each direction, no face is
// degenerate, and every corner of a part lies on or behind the plane of each
// of its faces, with some corner strictly behind. False for anything else,
// including an index outside the vertex list, a corner that is not finite, and
// parts too large to check (faces times corners past 16 million).
bool FacesFormConvexSolids(const std::vector<TVector3>& vertices, const std::vector<TASEFace>& faces);

// The same test, giving the solids when it passes; solids is left empty when
// it fails.
bool FindConvexSolids(const std::vector<TVector3>& vertices, const std::vector<TASEFace>& faces,
                      std::vector<TConvexSolid>& solids);

}  // namespace halvane
