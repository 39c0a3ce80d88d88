// The GL implementation's renderer string and its extension list split into
// numbered pieces, for the console commands GLRenderer and GLExtensions.
// The Get routines read the current context; the piece rules are plain
// functions over a given string.
#pragma once

#include <cstdint>
#include <string>

namespace halvane {

// Empty when there is no current context.
std::string GetRendererString();
std::string GetExtensionsString();
// One piece of the current extension string (see ExtensionPiece).
std::string GetExtension(int32_t Index);
// The number of pieces of the current extension string (see ExtensionPieceCount).
int32_t GetExtensionCount();

// Piece Index (from 0) of a blank-separated list: piece 0 is the first name
// with the blank after it, piece n the n-th blank with the name after it; a
// piece past the last name is a single blank when the list ends with one,
// empty otherwise. Only code 32 separates.
std::string ExtensionPiece(const std::string& Extensions, int32_t Index);
// The number of pieces before the first one that is empty or only blanks
// and control characters (code 32 or below). Two blanks in a row end the
// count; a list that starts with a blank counts 0.
int32_t ExtensionPieceCount(const std::string& Extensions);

}  // namespace halvane
