/*
 * Generates a synthetic ASCII scene as text in one forward pass, line by line, through a small
 * writer that adds up the bytes as it goes. WriteLargeExport opens the file, writes the scene
 * header and the material list, then calls WriteObject for each grid and ends with one light. The
 * element counts stated in the text and the totals handed back are computed from objects and cells
 * by formula, so they must agree with the loops that write the elements. The final flush and sync
 * decide the result.
 */
#include "bench/ase/LargeExport.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace halvane::bench {

namespace {

// Borrows the stream and leaves closing it to the caller. Every line has to go through Line, or
// the byte total falls short.
class TWriter {
 public:
  explicit TWriter(std::FILE* file) : file_(file) {}
  template <class... T>
  void Line(const char* format, T... values) {
    // fprintf returns the characters written, or a negative number on failure, so after an error
    // the total means nothing. The stream keeps its error flag, which the caller tests at the end.
    bytes_ += std::fprintf(file_, format, values...);
    std::fputs("\r\n", file_);  // the exporter writes CR LF
    bytes_ += 2;
  }
  int64_t Bytes() const { return bytes_; }

 private:
  std::FILE* file_;
  int64_t bytes_ = 0;
};

// Writes one grid of side x side vertices and cells x cells x 2 triangles. cells must be at least
// 1, because the positions and texture coordinates divide by it.
void WriteObject(TWriter& w, int index, int cells, int material) {
  const int side = cells + 1;
  // Objects stand eight to a row at a pitch of 12; each is 10 wide, which leaves a gap of 2. Index
  // 10 gives x0 = 24 and y0 = 12.
  const float x0 = static_cast<float>(index % 8) * 12.0f;
  const float y0 = static_cast<float>(index / 8) * 12.0f;
  w.Line("*GEOMOBJECT {");
  w.Line("\t*NODE_NAME \"Grid%02d\"", index);
  w.Line("\t*NODE_TM {");
  w.Line("\t\t*NODE_NAME \"Grid%02d\"", index);
  w.Line("\t\t*INHERIT_POS 0 0 0");
  w.Line("\t\t*INHERIT_ROT 0 0 0");
  w.Line("\t\t*INHERIT_SCL 0 0 0");
  w.Line("\t\t*TM_ROW0 1.0000\t0.0000\t0.0000");
  w.Line("\t\t*TM_ROW1 0.0000\t1.0000\t0.0000");
  w.Line("\t\t*TM_ROW2 0.0000\t0.0000\t1.0000");
  w.Line("\t\t*TM_ROW3 %.4f\t%.4f\t0.0000", x0, y0);
  w.Line("\t\t*TM_POS %.4f\t%.4f\t0.0000", x0, y0);
  w.Line("\t\t*TM_ROTAXIS 0.0000\t0.0000\t0.0000");
  w.Line("\t\t*TM_ROTANGLE 0.0000");
  w.Line("\t\t*TM_SCALE 1.0000\t1.0000\t1.0000");
  w.Line("\t\t*TM_SCALEAXIS 0.0000\t0.0000\t0.0000");
  w.Line("\t\t*TM_SCALEAXISANG 0.0000");
  w.Line("\t}");
  w.Line("\t*MESH {");
  w.Line("\t\t*TIMEVALUE 0");
  w.Line("\t\t*MESH_NUMVERTEX %d", side * side);
  // Plain int arithmetic: 32767 is the largest cells for which this product still fits in 32 bits.
  w.Line("\t\t*MESH_NUMFACES %d", cells * cells * 2);
  w.Line("\t\t*MESH_VERTEX_LIST {");
  // Takes grid indices, not positions, so every object has the same relief, within 0.25 of zero.
  auto height = [](int i, int j) {
    return 0.25f * std::sin(0.3f * static_cast<float>(i)) * std::cos(0.2f * static_cast<float>(j));
  };
  // Row by row, which makes the vertex number j * side + i; the face lists below rely on this
  // order. The positions already include x0 and y0, the offset the node transform states too.
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i)
      w.Line("\t\t\t*MESH_VERTEX %5d\t%.4f\t%.4f\t%.4f", j * side + i,
             x0 + 10.0f * static_cast<float>(i) / static_cast<float>(cells),
             y0 + 10.0f * static_cast<float>(j) / static_cast<float>(cells), height(i, j));
  w.Line("\t\t}");
  w.Line("\t\t*MESH_FACE_LIST {");
  int face = 0;
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      // The quad's lowest corner. With cells = 2, side is 3 and quad i = 1, j = 1 has a = 4,
      // giving triangles 4 5 8 and 8 7 4. Both run counter-clockwise seen from +z, and in both the
      // edge CA is the shared diagonal, hence its 0 flag.
      const int a = j * side + i;
      w.Line(
          "\t\t\t*MESH_FACE %5d:    A: %5d B: %5d C: %5d AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 "
          "\t*MESH_MTLID %d",
          face++, a, a + 1, a + side + 1, material);
      w.Line(
          "\t\t\t*MESH_FACE %5d:    A: %5d B: %5d C: %5d AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 "
          "\t*MESH_MTLID %d",
          face++, a + side + 1, a + side, a, material);
    }
  }
  w.Line("\t\t}");
  w.Line("\t\t*MESH_NUMTVERTEX %d", side * side);
  w.Line("\t\t*MESH_TVERTLIST {");
  // Numbered like the vertices, so the texture faces can reuse the same corner indices.
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i)
      w.Line("\t\t\t*MESH_TVERT %d\t%.4f\t%.4f\t0.0000", j * side + i,
             static_cast<float>(i) / static_cast<float>(cells),
             static_cast<float>(j) / static_cast<float>(cells));
  w.Line("\t\t}");
  w.Line("\t\t*MESH_NUMTVFACES %d", cells * cells * 2);
  w.Line("\t\t*MESH_TFACELIST {");
  // Numbering restarts so that entry n here describes the same triangle as entry n of the face
  // list.
  face = 0;
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      const int a = j * side + i;
      w.Line("\t\t\t*MESH_TFACE %d\t%d\t%d\t%d", face++, a, a + 1, a + side + 1);
      w.Line("\t\t\t*MESH_TFACE %d\t%d\t%d\t%d", face++, a + side + 1, a + side, a);
    }
  }
  w.Line("\t\t}");
  w.Line("\t\t*MESH_NUMCVERTEX 0");
  w.Line("\t\t*MESH_NORMALS {");
  face = 0;
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      const int a = j * side + i;
      // The same two triangles, with corners in the same order as in the face list.
      const int corners[2][3] = {{a, a + 1, a + side + 1}, {a + side + 1, a + side, a}};
      for (const auto& corner : corners) {
        // Normals are fixed numbers, not derived from height().
        w.Line("\t\t\t*MESH_FACENORMAL %d\t0.0000\t-0.0712\t0.9975", face++);
        for (const int v : corner) w.Line("\t\t\t\t*MESH_VERTEXNORMAL %d\t0.0213\t-0.0712\t0.9972", v);
      }
    }
  }
  w.Line("\t\t}");
  w.Line("\t}");
  w.Line("\t*PROP_MOTIONBLUR 0");
  w.Line("\t*PROP_CASTSHADOW 1");
  w.Line("\t*PROP_RECVSHADOW 1");
  w.Line("\t*MATERIAL_REF %d", material);
  w.Line("}");
}

}  // namespace

bool WriteLargeExport(const std::string& path, int objects, int cells, TLargeExportSize& size) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  // Static because 1 MiB is large for a stack, and because the buffer must outlive the stream
  // using it. Calls share it, so they must not overlap.
  static char buffer[1 << 20];
  std::setvbuf(file.get(), buffer, _IOFBF, sizeof buffer);
  TWriter w(file.get());
  constexpr int materials = 4;
  w.Line("*3DSMAX_ASCIIEXPORT\t200");
  w.Line("*COMMENT \"AsciiExport Version  2.00 - Mon Dec 21 10:00:00 2026\"");
  w.Line("*SCENE {");
  w.Line("\t*SCENE_FILENAME \"large.max\"");
  w.Line("\t*SCENE_FIRSTFRAME 0");
  w.Line("\t*SCENE_LASTFRAME 100");
  w.Line("\t*SCENE_FRAMESPEED 30");
  w.Line("\t*SCENE_TICKSPERFRAME 160");
  w.Line("\t*SCENE_BACKGROUND_STATIC 0.0000\t0.0000\t0.0000");
  w.Line("\t*SCENE_AMBIENT_STATIC 0.0000\t0.0000\t0.0000");
  w.Line("}");
  w.Line("*MATERIAL_LIST {");
  w.Line("\t*MATERIAL_COUNT %d", materials);
  for (int m = 0; m < materials; ++m) {
    w.Line("\t*MATERIAL %d {", m);
    // Names count from 1, while the block numbers and MATERIAL_REF count from 0.
    w.Line("\t\t*MATERIAL_NAME \"Material #%d\"", m + 1);
    w.Line("\t\t*MATERIAL_CLASS \"Standard\"");
    w.Line("\t\t*MATERIAL_AMBIENT 0.5882\t0.5882\t0.5882");
    w.Line("\t\t*MATERIAL_DIFFUSE 0.5882\t0.5882\t0.5882");
    w.Line("\t\t*MATERIAL_SPECULAR 0.9000\t0.9000\t0.9000");
    w.Line("\t\t*MATERIAL_SHINE 0.1000");
    w.Line("\t\t*MATERIAL_SHINESTRENGTH 0.0000");
    w.Line("\t\t*MATERIAL_TRANSPARENCY 0.0000");
    w.Line("\t\t*MATERIAL_WIRESIZE 1.0000");
    w.Line("\t\t*MATERIAL_SHADING Blinn");
    w.Line("\t\t*MATERIAL_XP_FALLOFF 0.0000");
    w.Line("\t\t*MATERIAL_SELFILLUM 0.0000");
    w.Line("\t\t*MATERIAL_FALLOFF In");
    w.Line("\t\t*MATERIAL_XP_TYPE Filter");
    w.Line("\t\t*MAP_DIFFUSE {");
    w.Line("\t\t\t*MAP_NAME \"Map #%d\"", m + 1);
    w.Line("\t\t\t*MAP_CLASS \"Bitmap\"");
    w.Line("\t\t\t*MAP_SUBNO 1");
    w.Line("\t\t\t*MAP_AMOUNT 1.0000");
    w.Line("\t\t\t*BITMAP \"C:\\3dsmax\\maps\\ground%d.jpg\"", m);
    w.Line("\t\t\t*MAP_TYPE Screen");
    w.Line("\t\t\t*UVW_U_OFFSET 0.0000");
    w.Line("\t\t\t*UVW_V_OFFSET 0.0000");
    w.Line("\t\t\t*UVW_U_TILING 1.0000");
    w.Line("\t\t\t*UVW_V_TILING 1.0000");
    w.Line("\t\t\t*UVW_ANGLE 0.0000");
    w.Line("\t\t\t*UVW_BLUR 1.0000");
    w.Line("\t\t\t*UVW_BLUR_OFFSET 0.0000");
    w.Line("\t\t\t*UVW_NOUSE_AMT 1.0000");
    w.Line("\t\t\t*UVW_NOISE_SIZE 1.0000");
    w.Line("\t\t\t*UVW_NOISE_LEVEL 1");
    w.Line("\t\t\t*UVW_NOISE_PHASE 0.0000");
    w.Line("\t\t\t*BITMAP_FILTER Pyramidal");
    w.Line("\t\t}");
    w.Line("\t}");
  }
  w.Line("}");
  // Materials go round in turn, so object 5 gets material 1 and no reference exceeds the list.
  for (int i = 0; i < objects; ++i) WriteObject(w, i, cells, i % materials);
  // A light the reader skips token by token, as in real exports.
  w.Line("*LIGHTOBJECT {");
  w.Line("\t*NODE_NAME \"Omni01\"");
  w.Line("\t*LIGHT_TYPE Omni");
  w.Line("\t*LIGHT_SETTINGS {");
  w.Line("\t\t*TIMEVALUE 0");
  w.Line("\t\t*LIGHT_COLOR 1.0000\t1.0000\t1.0000");
  w.Line("\t\t*LIGHT_INTENS 1.0000");
  w.Line("\t}");
  w.Line("}");
  size.bytes = w.Bytes();
  // Widening the first factor makes the whole product 64-bit: 2000 objects of 1000 cells have
  // 4,000,000,000 faces, too many for an int.
  size.faces = int64_t{objects} * cells * cells * 2;
  size.vertices = int64_t{objects} * (cells + 1) * (cells + 1);
  // On disk before anyone times a read of it, so that write-back does not
  // compete with the readers.
  return std::fflush(file.get()) == 0 && !std::ferror(file.get()) && ::fsync(::fileno(file.get())) == 0;
}

}  // namespace halvane::bench
