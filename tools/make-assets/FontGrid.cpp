// Renders the font grid. The engine draws a cell as a quad one character wide
// and two character heights tall (16 x 32 pixels at 640 x 480) and moves the
// pen by 14/16 of the width, so glyphs are rendered twice as wide as tall in
// the square cells and their advance fits the first 14/16 of a cell. The
// DejaVu fonts' licence allows distributing pictures rendered from them.
#include "tools/make-assets/FontGrid.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace halvane::assets {
namespace {

constexpr int kGrid = 16;
constexpr int kGlyphsPerSet = 128;
constexpr int kFirstCode = 32;
constexpr double kAdvanceOfCell = 14.0 / 16.0;  // pen step / quad width
constexpr double kCellAspect = 2.0;             // quad height / quad width

// Strings are 8-bit Windows text: codes 128 to 159 are the Windows-1252
// punctuation and letters. 0 marks codes with no character (DEL and the five
// unassigned codes), which stay empty.
char32_t CharacterOf(int code) {
  static constexpr char32_t kWindows1252[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (code < 127) return char32_t(code);
  if (code == 127) return 0;
  return kWindows1252[code - 128];
}

struct TLibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct TFaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using TLibrary = std::unique_ptr<std::remove_pointer_t<FT_Library>, TLibraryDeleter>;
using TFace = std::unique_ptr<std::remove_pointer_t<FT_Face>, TFaceDeleter>;

TFace OpenFace(FT_Library library, const std::string& fileName, int cell) {
  FT_Face raw = nullptr;
  if (FT_New_Face(library, fileName.c_str(), 0, &raw) != 0)
    throw std::runtime_error("cannot open font " + fileName);
  TFace face(raw);
  const FT_UInt advanceUnits = [&] {
    if (FT_Load_Char(raw, 'M', FT_LOAD_NO_SCALE) != 0) throw std::runtime_error("no glyph M in " + fileName);
    return FT_UInt(raw->glyph->advance.x);
  }();
  // The em that makes the advance fill the pen step, in texels across; the
  // cell is displayed twice as tall as wide, so half that em down.
  const double emAcross = kAdvanceOfCell * cell * raw->units_per_EM / advanceUnits;
  const FT_UInt xPixels = FT_UInt(std::floor(emAcross));
  const FT_UInt yPixels = FT_UInt(std::floor(emAcross / kCellAspect));
  if (FT_Set_Pixel_Sizes(raw, xPixels, yPixels) != 0)
    throw std::runtime_error("cannot size font " + fileName);
  return face;
}

// Draws one character into its cell, keeping a one-texel border clear so
// that filtering never pulls in a neighbour.
void DrawGlyph(FT_Face face, char32_t character, TImage& image, int cellX, int cellY, int cell) {
  if (character == 0 || FT_Get_Char_Index(face, character) == 0) return;
  if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  const double ascender = face->size->metrics.ascender / 64.0;
  const double descender = face->size->metrics.descender / 64.0;
  const int baseline = int(std::lround((cell - (ascender - descender)) / 2 + ascender));
  const int penX = 1;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const int y = baseline - slot->bitmap_top + int(row);
    if (y < 1 || y >= cell - 1) continue;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      const int x = penX + slot->bitmap_left + int(column);
      if (x < 1 || x >= cell - 1) continue;
      image.At(cellX + x, cellY + y).a = bitmap.buffer[int(row) * bitmap.pitch + int(column)];
    }
  }
}

}  // namespace

TImage MakeFontGrid(const std::string& regularFont, const std::string& secondFont, int size) {
  if (size % kGrid != 0) throw std::runtime_error("font picture size must be a multiple of 16");
  const int cell = size / kGrid;
  FT_Library raw = nullptr;
  if (FT_Init_FreeType(&raw) != 0) throw std::runtime_error("cannot start FreeType");
  TLibrary library(raw);
  const TFace faces[2] = {OpenFace(raw, regularFont, cell), OpenFace(raw, secondFont, cell)};

  TImage image(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) image.At(x, y) = {255, 255, 255, 0};
  for (int glyph = 0; glyph < kGrid * kGrid; ++glyph) {
    const FT_Face face = faces[glyph / kGlyphsPerSet].get();
    const char32_t character = CharacterOf(glyph % kGlyphsPerSet + kFirstCode);
    DrawGlyph(face, character, image, (glyph % kGrid) * cell, (glyph / kGrid) * cell, cell);
  }
  return image;
}

}  // namespace halvane::assets
