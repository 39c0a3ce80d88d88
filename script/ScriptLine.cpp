/*
 * Replaces the script's text, runs it and turns caught exceptions into printed messages.
 */
#include "script/ScriptLine.h"

#include "script/ScriptExceptions.h"

namespace halvane {

bool RunScriptLine(TScript& script, const std::string& line,
                   const std::function<void(const std::string&)>& print) {
  // Stays outside the try, so anything thrown here reaches the caller unprinted.
  script.SetText(line);
  try {
    script.Run();
    return true;
  } catch (const EScriptError& e) {
    print(e.Message());
  } catch (const std::exception& e) {
    print("Exception : " + MessageOf(e));
  }
  return false;
}

}  // namespace halvane
