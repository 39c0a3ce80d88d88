// Writes a large 3ds Max ASE export for the reader benchmark: a scene of
// grid objects in the exporter's exact layout, with materials, node
// transforms, texture coordinates and normals.
#pragma once

#include <cstdint>
#include <string>

namespace halvane::bench {

struct TLargeExportSize {
  int64_t bytes = 0;
  int64_t faces = 0;
  int64_t vertices = 0;
};

// objects grids of cells x cells quads (two faces each). False when the file
// cannot be written.
bool WriteLargeExport(const std::string& path, int objects, int cells, TLargeExportSize& size);

}  // namespace halvane::bench
