#include "script/ScriptLine.h"

#include "script/ScriptExceptions.h"

namespace halvane {

bool RunScriptText(TScript& script, const std::string& text,
                   const std::function<void(const std::string& message, int position)>& report) {
  script.SetText(text);
  try {
    script.Run();
    return true;
  } catch (const EScriptError& e) {
    report(e.Message(), e.Position());
  } catch (const std::exception& e) {
    report("Exception : " + MessageOf(e), 0);
  }
  return false;
}

bool RunScriptLine(TScript& script, const std::string& line,
                   const std::function<void(const std::string&)>& print) {
  return RunScriptText(script, line, [&print](const std::string& message, int) { print(message); });
}

}  // namespace halvane
