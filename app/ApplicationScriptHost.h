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
  // The application terminates only while it processes its messages (in
  // this host's passes, or in the Frame command, which has the engine ask at
  // the next call), so the engine need not ask at every call.
  uint32_t CallsPerLook() const override { return kCallsPerLookOfAPassiveHost; }

 private:
  uint32_t lastLook_ = 0;
};

}  // namespace halvane
