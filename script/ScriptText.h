// Text helpers shared by the script engine's modules and its hosts: filling the engine's message patterns,
// the line and column of a position, and (from the math module, which every module shares) the ASCII upper
// casing that makes names case-blind.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "math/TextCase.h"

namespace halvane {

// Fills a message pattern: each "%s" or "%d" takes the next argument, in order. The engine's messages are
// fixed English texts with such placeholders; arguments are given already as text.
std::string FillMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

// Where a 1-based position of a text lies, as tools and hosts name a script error's place: the line (lines
// end with LF, which belongs to its line) and the column in bytes, both from 1; a position past the end lies
// where the text would go on. {0, 0} for a position below 1, which names no place.
struct TTextPlace {
  int Line = 0;
  int Column = 0;
};
TTextPlace PlaceInText(std::string_view text, int position);

}  // namespace halvane
