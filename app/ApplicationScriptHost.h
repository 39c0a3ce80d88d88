// The script engine's view of the application: its terminating state, one
// pass over pending messages between script calls, and message boxes for
// errors a script component shows. Installed by the main window.
#pragma once

#include "script/ScriptHost.h"

namespace halvane {

class TApplicationScriptHost : public IScriptHost {
 public:
  bool Terminated() override;
  void ProcessMessages() override;
  void ShowMessage(const std::string& message) override;
};

}  // namespace halvane
