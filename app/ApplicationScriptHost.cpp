#include "app/ApplicationScriptHost.h"

#include "render/Application.h"
#include "render/MessageBox.h"
#include "render/Timer.h"

namespace halvane {

bool TApplicationScriptHost::Terminated() {
  return Application().Terminated();
}

// The engine comes here every kCallsPerLookOfAPassiveHost calls, and a look
// at the window system's queue costs far more than a call: the queue is
// looked at once per millisecond at most. Keys, timers and close requests
// still arrive within a millisecond or so of a running script.
void TApplicationScriptHost::ProcessMessages() {
  const uint32_t now = GetTickCount();
  if (now == lastLook_) return;
  lastLook_ = now;
  Application().ProcessMessages();
}

// The box carries the application's title as its text and the error as its caption.
void TApplicationScriptHost::ShowMessage(const std::string& message) {
  ShowMessageBox(Application().Title(), message);
}

}  // namespace halvane
