#include "app/ApplicationScriptHost.h"

#include "render/WindowSystem.h"

namespace halvane {

bool TApplicationScriptHost::Terminated() {
  return Application().Terminated();
}

void TApplicationScriptHost::ProcessMessages() {
  Application().ProcessMessages();
}

// The box carries the application's title as its text and the error as its caption.
void TApplicationScriptHost::ShowMessage(const std::string& message) {
  ShowMessageBox(Application().Title(), message);
}

}  // namespace halvane
