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
  // How many calls go by between two looks at this host, read when it is installed. Every call counts one
  // towards the next look, and a run of flat code counts as the calls it stands for. When the count comes
  // due, the call's stop test asks Terminated and the call makes a message pass; a run of flat code makes
  // both once for its calls. So with 1 every call asks before it runs and makes a pass after it. Besides,
  // the first call after each pass asks, a host that says it is terminating is asked at every test, and a
  // stop requested makes every test look until it is cleared. A host whose Terminated changes only in its
  // passes, and whose passes need not come at every call, saves two virtual calls per call with more.
  virtual uint32_t CallsPerLook() const { return 1; }
};

// The count for a host whose Terminated changes only in its passes, such as the program's and the script
// tool's: a stop still lands within microseconds (runs of flat code count as their calls, a few nanoseconds
// each), and asking costs nothing measurable.
constexpr uint32_t kCallsPerLookOfAPassiveHost = 1024;

// The process-wide host and the counts towards its next look. The script engine's other process-wide state
// is whether calls keep their caches (SetCallCaches), the operators waiting in each thread's chain walks and
// the tokenizer's state machine, built once; docs/ARCHITECTURE.md lists them all.
// The default never terminates, processes nothing, writes shown messages to standard error and is looked at
// as seldom as the count allows.
// Installs a host (borrowed: it must outlive its use); null puts the default back.
void SetScriptHost(IScriptHost* host);

namespace detail {
extern IScriptHost* currentScriptHost;  // never null

// The most calls that may go by between two looks, which the default host takes: what the counts hold.
constexpr uint32_t kMostCallsPerLook = INT32_MAX;

// The counts towards the installed host's next look. A call's stop test comes before its work and its
// message pass after it, so that nested calls count each on its own: the stop test when a call starts, the
// pass when it ends. Each count is of the calls that go by before the one that looks, so that it turns
// negative at that one: 0, the next one looks. (The two counts are kept apart, so that the compiler takes
// each off on its own, as a call does.)
struct TScriptHostLooks {
  int32_t stopTestsToGo = 0;
  uint32_t callsPerLook = kMostCallsPerLook;  // the default host's
  int32_t passesToGo = kMostCallsPerLook - 1;
  int registriesStopping = 0;  // registries with a stop requested: while any has, every stop test looks
};
extern TScriptHostLooks scriptHostLooks;

bool AskScriptHostTerminated();
void PassScriptHostMessages();
// A registry's stop request made (true) or cleared (false).
void CountScriptStopRequest(bool requested);

// Whether a call's stop test must look at the host and the registries: its count is up. Between two looks
// the host's last answer was false, for while it says it is terminating it is asked at every test, and no
// stop was requested.
inline bool StopTestLooks() {
  return --scriptHostLooks.stopTestsToGo < 0;
}

// Counts a run of calls made as one step, its `stopTests` and its `calls` message passes, when it does not
// reach the next look; false, counting nothing, when it does. Each count is taken off as a call's own test
// and pass take off theirs, so that the next one reads it straight from the last.
inline bool CountCalls(int32_t stopTests, int32_t calls) {
  TScriptHostLooks& looks = scriptHostLooks;
  const int32_t testsToGo = looks.stopTestsToGo - stopTests, passesToGo = looks.passesToGo - calls;
  if ((testsToGo | passesToGo) < 0) return false;  // either below 0: one test for both
  looks.stopTestsToGo = testsToGo;
  looks.passesToGo = passesToGo;
  return true;
}
// Takes back what CountCalls counted.
inline void UncountCalls(int32_t stopTests, int32_t calls) {
  scriptHostLooks.stopTestsToGo += stopTests;
  scriptHostLooks.passesToGo += calls;
}
}  // namespace detail

inline IScriptHost& ScriptHost() {
  return *detail::currentScriptHost;
}

// A stop test of the host alone (an array element's): whether the application is terminating, asking the
// installed host when the count is up.
inline bool ScriptHostTerminated() {
  return detail::StopTestLooks() && detail::AskScriptHostTerminated();
}

// Makes the next call's stop test ask the host: for a host whose Terminated may have changed outside its
// own passes.
inline void AskScriptHostAtNextCall() {
  detail::scriptHostLooks.stopTestsToGo = 0;
}

// Whether the next call's message pass reaches the installed host.
inline bool ScriptHostPassDue() {
  return detail::scriptHostLooks.passesToGo == 0;
}

}  // namespace halvane
