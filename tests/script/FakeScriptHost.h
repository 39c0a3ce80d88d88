// A script host for tests: counts message processing, records shown messages and terminates on demand.
// Installed for the lifetime of the object.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "script/ScriptHost.h"

namespace halvane::test {

class FakeScriptHost : public IScriptHost {
 public:
  FakeScriptHost() { SetScriptHost(this); }
  ~FakeScriptHost() override { SetScriptHost(nullptr); }

  bool Terminated() override { return terminated; }
  void ProcessMessages() override {
    ++processed;
    if (onProcess) onProcess();
  }
  void ShowMessage(const std::string& message) override { shown.push_back(message); }

  bool terminated = false;
  int processed = 0;
  std::function<void()> onProcess;  // a window message handled between calls
  std::vector<std::string> shown;
};

}  // namespace halvane::test
