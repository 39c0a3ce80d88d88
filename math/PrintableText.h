// Text from outside the program (names and tokens from a model file, file
// names) made safe to print: a crafted file must not send escape sequences to
// the terminal. Used by every message that quotes such text and by the tools.
#pragma once

#include <string>
#include <string_view>

namespace halvane {

// The text with every C0 and C1 control byte and DEL written as \xNN; the
// other bytes (Latin-1 letters, UTF-8 sequences) stay as they are.
std::string PrintableText(std::string_view text);

}  // namespace halvane
