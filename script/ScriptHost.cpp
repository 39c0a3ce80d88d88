#include "script/ScriptHost.h"

#include <algorithm>
#include <cstdio>

namespace halvane {

namespace {

class TDefaultHost final : public IScriptHost {
 public:
  bool Terminated() override { return false; }
  void ProcessMessages() override {}
  void ShowMessage(const std::string& message) override {
    std::fwrite(message.data(), 1, message.size(), stderr);  // the whole byte string, NUL bytes included
    std::fputc('\n', stderr);
  }
  uint32_t CallsPerLook() const override { return detail::kMostCallsPerLook; }
};

TDefaultHost defaultHost;

}  // namespace

IScriptHost* detail::currentScriptHost = &defaultHost;
detail::TScriptHostLooks detail::scriptHostLooks;

void SetScriptHost(IScriptHost* host) {
  detail::currentScriptHost = host ? host : &defaultHost;
  const uint32_t callsPerLook =
      std::clamp<uint32_t>(detail::currentScriptHost->CallsPerLook(), 1, detail::kMostCallsPerLook);
  detail::TScriptHostLooks& looks = detail::scriptHostLooks;
  looks.stopTestsToGo = 0;
  looks.passesToGo = static_cast<int32_t>(callsPerLook - 1);
  looks.callsPerLook = callsPerLook;
}

void detail::CountScriptStopRequest(bool requested) {
  scriptHostLooks.registriesStopping += requested ? 1 : -1;
  AskScriptHostAtNextCall();
}

// While the host says it is terminating every stop test asks again, so that a host that stops terminating
// (the script tool between two lines) runs the next call; while a stop is requested every stop test looks.
bool detail::AskScriptHostTerminated() {
  TScriptHostLooks& looks = scriptHostLooks;
  const bool terminated = currentScriptHost->Terminated();
  looks.stopTestsToGo =
      terminated || looks.registriesStopping != 0 ? 0 : static_cast<int32_t>(looks.callsPerLook - 1);
  return terminated;
}

// A pass may close the application, so the next stop test asks (also after a pass that throws, or one that
// ran a script of its own).
void detail::PassScriptHostMessages() {
  struct TAskNext {
    ~TAskNext() { AskScriptHostAtNextCall(); }
  } askNext;
  scriptHostLooks.passesToGo = static_cast<int32_t>(scriptHostLooks.callsPerLook - 1);
  currentScriptHost->ProcessMessages();
}

}  // namespace halvane
