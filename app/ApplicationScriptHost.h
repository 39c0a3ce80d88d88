// The script engine's view of the application: its terminating state, one
// pass over pending messages between script calls, and message boxes for
// errors a script component shows. Installed by the main window.
#pragma once

#include <cstdint>

#include "script/ScriptHost.h"

namespace halvane {

class TApplicationScriptHost : public IScriptHost {
 public:
  bool Terminated() override;
  void ProcessMessages() override;
  void ShowMessage(const std::string& message) override;

 private:
  uint32_t calls_ = 0;
  uint32_t lastLook_ = 0;
};

}  // namespace halvane
