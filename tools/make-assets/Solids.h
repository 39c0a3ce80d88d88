// The solids both generated models are built from: flat polygons, closed
// convex lofts between two outlines (boxes, tapered blocks, prisms) and
// upright cylinders, each wound counter-clockwise seen from outside with its
// own vertices per flat side, and the object that holds them.
#pragma once

#include <string>
#include <vector>

#include "tools/make-assets/AseWriter.h"

namespace halvane::assets {

// Adds one flat convex polygon (counter-clockwise from the front) as a fan of
// triangles from its first corner, the inner edges hidden. Texture
// coordinates are the corners' positions along the polygon's own right and up
// directions, in copies of the texture: walls show their texture upright, and
// a horizontal face shows it with u along longAxis.
void AddPolygon(TMeshDef& mesh, const std::vector<TVec3>& corners, double scale, const TVec3& longAxis,
                int smoothing);

// A closed solid between two outlines of as many corners each, running the
// same way round: the bottom and top caps and one flat side per pair of
// neighbouring corners, wound counter-clockwise seen from outside whichever
// way the outlines run. Convex when both outlines are convex and the sides
// are flat.
void AddLoft(TMeshDef& mesh, std::vector<TVec3> bottom, std::vector<TVec3> top, double scale,
             const TVec3& longAxis);

// A hexahedron from its bottom and top rectangles, each given by its centre
// and half sizes; equal rectangles make a box, a wider top a capital.
void AddBlock(TMeshDef& mesh, const TVec3& bottomCentre, double bottomHalfX, double bottomHalfY, double topZ,
              double topHalfX, double topHalfY, double scale);

void AddBox(TMeshDef& mesh, const TVec3& min, const TVec3& max, double scale);

// An upright cylinder with smooth sides (the seam column is doubled so u
// runs on from 0 to a whole number) and flat caps.
void AddCylinder(TMeshDef& mesh, const TVec3& bottomCentre, double radius, double top, int sides,
                 double scale);

// The object with its pivot at the centre of the bottom of its bounds, as
// 3ds Max puts it for the primitives these stand for.
TGeomObjectDef MakeObject(const std::string& name, int material, TMeshDef mesh);

}  // namespace halvane::assets
