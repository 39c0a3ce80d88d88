// What the script engine needs of the application it runs in: whether the application is terminating, one
// pass over its pending window messages between calls, and a message box for errors a script component shows.
// The application installs its own host; tests install a fake one; without either a quiet default is used.
#pragma once

#include <cstdint>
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
  // How many calls may go by between two looks at this host, read when it is installed. With 1 every call
  // asks Terminated before it runs and makes a message pass after it, and a run of flat code does both once
  // for the calls it stands for. With n, the stop tests ask every n calls, at the first call after each pass
  // and at every call while the host says it is terminating; every n-th call makes the pass; flat code makes
  // neither (it holds no loop: the loops and calls around it count). A host whose Terminated changes only in
  // its passes, and whose passes need not come at every call, saves two virtual calls per call this way.
  virtual uint32_t CallsPerLook() const { return 1; }
};

// The count for a host whose Terminated changes only in its passes, such as the program's and the script
// tool's: a stop still lands within microseconds, and asking costs nothing measurable.
constexpr uint32_t kCallsPerLookOfAPassiveHost = 256;

// The process-wide host and the counts towards its next look. The script engine's other process-wide state
// is whether calls keep their caches (SetCallCaches), the operators waiting in each thread's chain walks and
// the tokenizer's state machine, built once; docs/ARCHITECTURE.md lists them all.
// The default never terminates, processes nothing and writes shown messages to standard error.
// Installs a host (borrowed: it must outlive its use); null puts the default back.
void SetScriptHost(IScriptHost* host);

namespace detail {
extern IScriptHost* currentScriptHost;  // never null; read by every call's stop test
// True while the default host is installed: it never terminates and processes nothing, so flat code runs
// alone under it and its message passes run nothing.
extern bool quietScriptHost;

// How many calls go by between two looks at the default host: as many as the count holds, so that the stop
// test is the same count for every host.
constexpr uint32_t kDefaultHostCallsPerLook = UINT32_MAX;

// The count towards the installed host's next look, kept by every call's stop test and message pass.
struct TScriptHostLooks {
  uint32_t stopTestsLeft = 1;  // 1: the next stop test looks
  uint32_t passesLeft = kDefaultHostCallsPerLook;
  uint32_t callsPerLook = kDefaultHostCallsPerLook;
  int registriesStopping = 0;  // how many registries have a stop requested; while any has, every stop
                               // test looks
};
extern TScriptHostLooks scriptHostLooks;

bool AskScriptHostTerminated();
void PassScriptHostMessages();
// A registry's stop request made (true) or cleared (false), counted for the stop tests and the flat code.
void CountScriptStopRequest(bool requested);

// Whether a call's stop test must look at the host and the registries: its count is up. Between two looks
// the host's last answer was false, for while it says it is terminating it is asked at every test, and no
// stop was requested.
inline bool StopTestLooks() {
  return --scriptHostLooks.stopTestsLeft == 0;
}
}  // namespace detail

inline IScriptHost& ScriptHost() {
  return *detail::currentScriptHost;
}

// A call's stop test of the host: whether the application is terminating, asking the installed host when its
// count is up.
inline bool ScriptHostTerminated() {
  return detail::StopTestLooks() && detail::AskScriptHostTerminated();
}

// Whether the installed host is asked at every call, and flat code makes a stop test and a message pass for
// the calls it stands for.
inline bool ScriptHostLookedAtEveryCall() {
  return detail::scriptHostLooks.callsPerLook == 1;
}

// Makes the next call's stop test ask the host: for a host whose Terminated may have changed outside its
// own passes.
inline void AskScriptHostAtNextCall() {
  detail::scriptHostLooks.stopTestsLeft = 1;
}

// Whether the next call's message pass reaches the installed host.
inline bool ScriptHostPassDue() {
  return detail::scriptHostLooks.passesLeft == 1;
}

}  // namespace halvane
