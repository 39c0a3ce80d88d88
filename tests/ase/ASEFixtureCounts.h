// What each real export in the shared fixtures holds, counted in the files
// themselves: the reader tests and the halvane-ase tool tests check against it.
#pragma once

#include <vector>

namespace halvane::test {

struct TASEFixtureCounts {
  const char* name;  // in the fixtures' ase/ folder
  int objects;
  int materials;
  int vertices;  // summed over the objects, as their *MESH_NUMVERTEX state them
  int faces;
};

const std::vector<TASEFixtureCounts>& ASEFixtureCounts();

}  // namespace halvane::test
