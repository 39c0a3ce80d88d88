// The console font's picture: 256 glyphs in a 16 x 16 grid rendered with
// FreeType, white with the glyph coverage in alpha. Glyph i sits in column
// i mod 16 and row i div 16 from the top; glyphs 0 to 127 are the characters
// 32 to 159 in the regular style, glyphs 128 to 255 the same characters in a
// second style.
#pragma once

#include <string>

#include "tools/make-assets/AssetImage.h"

namespace halvane::assets {

// size is the picture's width and height, a multiple of 16. Throws
// std::runtime_error when a font file cannot be opened.
TImage MakeFontGrid(const std::string& regularFont, const std::string& secondFont, int size);

}  // namespace halvane::assets
