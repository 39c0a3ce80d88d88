// Where a 1-based position of a script text lies, as a tool names it: the line and the column of a file's
// text, so that an error reads "FILE:LINE:COLUMN: " and then the engine's own message.
#pragma once

#include <string>
#include <string_view>

namespace halvane {

// "FILE:LINE:COLUMN: " for a position in `text` (lines end with LF; both count from 1, the column in
// characters of 8 bits, the line end belonging to its line; a position past the end lies where the text
// would go on). "FILE: " for a position below 1, which names no place.
std::string PlacePrefix(std::string_view file, std::string_view text, int position);

}  // namespace halvane
