// The viewer's line drawings of a model: its edges (each face's three sides,
// each shared side once), a ground grid under it and the file's axes. Built
// once per loaded model from its document and drawn by the viewer on demand,
// in the same turned coordinates the mesh draws in.
#pragma once

#include <vector>

#include "ase/ASE.h"
#include "math/BaseTypes.h"

namespace halvane {

class TModelLines {
 public:
  // Edge, grid and axis lines of the document; a document with no face to
  // draw gives none.
  void Build(const TASEFile& file);

  // Each draws its lines over what is in the depth buffer, untextured and
  // unlit, and leaves the GL state as it found it. The mesh's contract holds
  // before and after: model-view matrix mode, no client array in use.
  void DrawEdges() const;
  void DrawGrid() const;
  void DrawAxes() const;

  // The file-coordinate box of the vertices the faces use (low > high when
  // there is none), and the grid's spacing.
  TVector3 Low{}, High{};
  float GridStep = 0;

  // Two corners per line, x y z each, in the file's coordinates.
  std::vector<float> EdgeLines, GridLines, AxisLines;
};

}  // namespace halvane
