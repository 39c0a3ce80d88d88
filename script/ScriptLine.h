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

}  // namespace halvane
