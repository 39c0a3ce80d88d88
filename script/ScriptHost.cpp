#include "script/ScriptHost.h"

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
};

TDefaultHost defaultHost;

}  // namespace

IScriptHost* detail::currentScriptHost = &defaultHost;
bool detail::quietScriptHost = true;

void SetScriptHost(IScriptHost* host) {
  detail::currentScriptHost = host ? host : &defaultHost;
  detail::quietScriptHost = detail::currentScriptHost == &defaultHost;
}

}  // namespace halvane
