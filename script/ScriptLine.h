// Running one line of text as a script the way the console does: a script
// error prints as the script component worded it, any other failure as
// "Exception : " and its message. Used by the main window's console and by
// halvane-script.
#pragma once

#include <functional>
#include <string>

#include "script/Script.h"

namespace halvane {

// Sets the script's text to line and runs it; a failure goes to print.
// Returns false when the line failed.
bool RunScriptLine(TScript& script, const std::string& line,
                   const std::function<void(const std::string&)>& print);

// The same for a text a tool knows more of: the failure's message comes with
// the 1-based position in the text that a script error names, or 0 for any
// other failure, so that the tool can say where that is.
bool RunScriptText(TScript& script, const std::string& text,
                   const std::function<void(const std::string& message, int position)>& report);

}  // namespace halvane
