// What the script engine needs of the application it runs in: whether the application is terminating, one
// pass over its pending window messages between calls, and a message box for errors a script component shows.
// The application installs its own host; tests install a fake one; without either a quiet default is used.
#pragma once

#include <string>

namespace halvane {

class IScriptHost {
 public:
  virtual ~IScriptHost() = default;
  // True once the application is closing; every call then stops the running script.
  virtual bool Terminated() = 0;
  // Processes the window messages that are pending now, once, without waiting for more.
  virtual void ProcessMessages() = 0;
  // A modal box with one OK button: the application's title in its body, `message` in its title bar.
  virtual void ShowMessage(const std::string& message) = 0;
};

// The process-wide host, the one piece of global state of the script engine besides the tokenizer's table.
// The default never terminates, processes nothing and writes shown messages to standard error.
// Installs a host (borrowed: it must outlive its use); null puts the default back.
void SetScriptHost(IScriptHost* host);

namespace detail {
extern IScriptHost* currentScriptHost;  // never null; read by every call's stop test
// True while the default host is installed: it never terminates and processes nothing, so the calls' stop
// tests and message passes need not ask it.
extern bool quietScriptHost;
}  // namespace detail

inline IScriptHost& ScriptHost() {
  return *detail::currentScriptHost;
}

// Whether the application is terminating, without asking the default host.
inline bool ScriptHostTerminated() {
  return !detail::quietScriptHost && detail::currentScriptHost->Terminated();
}

}  // namespace halvane
