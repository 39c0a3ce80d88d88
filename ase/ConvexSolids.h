// Whether a mesh's faces make up convex solids: the mesh draw leaves such an
// object's back faces out, because from an eye outside a convex solid every
// back face lies behind one of the solid's own front faces.
#pragma once

#include <vector>

#include "ase/ASE.h"

namespace halvane {

// True when the faces fall into connected parts each of which is a closed,
// convex solid wound counter-clockwise seen from outside: corners at the same
// position count as one, every edge is used once in each direction, no face is
// degenerate, and every corner of a part lies on or behind the plane of each
// of its faces, with some corner strictly behind. False for anything else,
// including an index outside the vertex list, a corner that is not finite, and
// parts too large to check (faces times corners past 16 million).
bool FacesFormConvexSolids(const std::vector<TVector3>& vertices, const std::vector<TASEFace>& faces);

}  // namespace halvane
