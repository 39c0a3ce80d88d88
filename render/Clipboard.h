// The X clipboard and primary selection as text in the engine's 8-bit
// character set (characters it has no code for are dropped). The console
// pastes from them.
#pragma once

#include <string>

namespace halvane {

// Empty when there is no text, or no window system to ask.
std::string GetClipboardText();
std::string GetPrimarySelectionText();

}  // namespace halvane
