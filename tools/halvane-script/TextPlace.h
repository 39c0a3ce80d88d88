// Where a script error lies in a file, as a tool names it: "FILE:LINE:COLUMN: " before the engine's own
// message.
#pragma once

#include <string>
#include <string_view>

namespace halvane {

// "FILE:LINE:COLUMN: " for a 1-based position in the file's `text` (PlaceInText's line and column); "FILE: "
// for a position below 1, which names no place.
std::string PlacePrefix(std::string_view file, std::string_view text, int position);

}  // namespace halvane
