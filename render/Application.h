// The application object, one per process: the message loop with its idle
// handler, activation hooks, the registry of windows and GUI-thread timers,
// and the report of exceptions that escape a handler.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace halvane {

class TTimer;
class TWindow;

struct TMessage {
  uint32_t Msg;
};

constexpr uint32_t CM_ACTIVATE = 0xB000;
constexpr uint32_t CM_DEACTIVATE = 0xB001;

// Sees every message sent to the application's own window before normal
// handling; returning true would stop it there.
using TWindowHook = std::function<bool(TMessage& message)>;
using TIdleEvent = std::function<void(bool& done)>;

class TApplication {
 public:
  static TApplication& Instance();

  // Starts the window system. Returns false with a message in *error when no
  // display can be opened.
  bool Initialize(std::string* error);
  bool Initialized() const { return initialized_; }

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }

  // The main window: closing it terminates the application.
  void SetMainForm(TWindow* window) { mainForm_ = window; }
  TWindow* MainForm() const { return mainForm_; }

  // Runs the message loop until Terminate.
  void Run();
  // Processes the messages that are pending now, then returns.
  void ProcessMessages();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Asks the application to end, as closing the main window does. The
  // request takes effect when the message loop next gets control: at once
  // when a message handler asked, but only back in the main loop when the
  // code that asked runs outside message handling (a script command that
  // closes the window lets the rest of its script line run).
  void PostQuit() { quitPosted_ = true; }

  // One idle handler; installing one replaces any other, an empty one clears it.
  void SetOnIdle(TIdleEvent handler) { onIdle_ = std::move(handler); }
  bool HasOnIdle() const { return static_cast<bool>(onIdle_); }
  // Runs the idle handler once, as the loop does when the queue is empty;
  // returns its done flag (true when there is no handler).
  bool Idle();

  // Activation: messages CM_ACTIVATE and CM_DEACTIVATE go to every hook.
  int HookMainWindow(TWindowHook hook);
  void UnhookMainWindow(int id);
  bool Active() const { return active_; }
  // Delivers an activation change as the window system would (also for tests).
  void SetActive(bool active);

  // Runs when the display goes away, just before the program ends with
  // status 1 without its usual close: the last chance to save what the user
  // would otherwise lose. It must not call the window system.
  std::function<void()> OnDisplayLost;

  // Reports an exception that escaped a handler and lets the loop go on.
  void ShowException(const std::exception& error);

  // GUI-thread timers register here; the loop fires them when due.
  void AddTimer(TTimer* timer);
  void RemoveTimer(TTimer* timer);

  // A window going away stops being the main window.
  void UnregisterWindow(TWindow* window);

 private:
  TApplication() = default;
  void HandleEvents(bool wait);
  // The window an event names, or the main window when it names none of ours.
  TWindow* WindowOrMain(uint32_t id) const;
  void FireTimers();
  uint32_t MillisecondsToNextTimer() const;

  bool initialized_ = false;
  bool terminated_ = false;
  bool quitPosted_ = false;
  bool active_ = true;  // a started program is the foreground application
  std::string title_;
  TWindow* mainForm_ = nullptr;
  TIdleEvent onIdle_;
  std::vector<std::pair<int, TWindowHook>> hooks_;
  int nextHookId_ = 1;
  std::vector<TTimer*> timers_;
  // Shift, Ctrl and Alt as the last key event handled left them: SDL's own state is already that of the
  // last event queued, so a Shift pressed and released around a click would otherwise be missed.
  uint16_t keyModifiers_ = 0;
};

inline TApplication& Application() {
  return TApplication::Instance();
}

}  // namespace halvane
