#include "script/ScriptHost.h"

#include <cstdio>

namespace halvane {

namespace {

class TDefaultHost final : public IScriptHost {
 public:
  bool Terminated() override { return false; }
  void ProcessMessages() override {}
  void ShowMessage(const std::string& message) override { std::fprintf(stderr, "%s\n", message.c_str()); }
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
