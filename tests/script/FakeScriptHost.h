// A script host for tests: counts message processing and the questions whether it terminates, records shown
// messages and terminates on demand. Installed for the lifetime of the object, looked at every
// `callsPerLook` calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "script/ScriptHost.h"

namespace halvane::test {

class FakeScriptHost : public IScriptHost {
 public:
  explicit FakeScriptHost(uint32_t callsPerLook = 1) : callsPerLook_(callsPerLook) { SetScriptHost(this); }
  ~FakeScriptHost() override { SetScriptHost(nullptr); }

  bool Terminated() override {
    ++asked;
    return terminated;
  }
  void ProcessMessages() override {
    ++processed;
    if (onProcess) onProcess();
  }
  void ShowMessage(const std::string& message) override { shown.push_back(message); }
  uint32_t CallsPerLook() const override { return callsPerLook_; }

  bool terminated = false;
  int processed = 0;
  int asked = 0;
  std::function<void()> onProcess;  // a window message handled between calls
  std::vector<std::string> shown;

 private:
  uint32_t callsPerLook_;
};

}  // namespace halvane::test
