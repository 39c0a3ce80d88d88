// The window-system layer: application, message loop, components, windows,
// keyboard, cursor, clocks, timers and message boxes, over SDL2. It is the
// only code of the engine that includes SDL; every other module sees these
// classes and functions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace halvane {

// ---------------------------------------------------------------------------
// Time

// Milliseconds since an arbitrary start, unsigned 32-bit, wrapping after
// about 49.7 days; compare two ticks by unsigned subtraction.
uint32_t GetTickCount();

// ---------------------------------------------------------------------------
// Message boxes

// Shows a modal box with one OK button. In batch mode, or where no display can
// show one, the text goes to standard error instead and nothing waits.
void ShowMessageBox(const std::string& text, const std::string& caption = "");

// Routes message boxes to a sink instead (tests use it to see the texts);
// pass an empty function to restore the normal behaviour.
using TMessageBoxSink = std::function<void(const std::string& text, const std::string& caption)>;
void SetMessageBoxSink(TMessageBoxSink sink);

// No modal UI at all: message boxes print to standard error.
void SetBatchMode(bool batch);
bool BatchMode();

// ---------------------------------------------------------------------------
// Components: owner-managed lifetime, loading and design states, and removal
// notifications between components that asked for them.

enum class TOperation { Insert, Remove };

class TComponent {
 public:
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::vector<TComponent*>& Components() const { return components_; }

  bool Loading() const { return loading_; }
  bool Designing() const { return designing_; }
  void SetLoading(bool value) { loading_ = value; }
  void SetDesigning(bool value) { designing_ = value; }

  // Called once after a form loader has set every property.
  virtual void Loaded() { loading_ = false; }

  // other gets Notification(this, Remove) when this component is destroyed.
  void FreeNotification(TComponent* other);
  void RemoveFreeNotification(TComponent* other);

 protected:
  virtual void Notification(TComponent* component, TOperation operation);

 private:
  void InsertComponent(TComponent* child);
  void RemoveComponent(TComponent* child);

  TComponent* owner_;
  std::vector<TComponent*> components_;  // owned: destroyed with this one
  std::vector<TComponent*> freeNotifies_;
  bool loading_ = false;
  bool designing_ = false;
};

// ---------------------------------------------------------------------------
// Keyboard: virtual-key codes of the keys the engine acts on.

enum : uint16_t {
  VK_BACK = 8,
  VK_TAB = 9,
  VK_RETURN = 13,
  VK_ESCAPE = 27,
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
};

using TShiftState = uint32_t;  // modifier flags; no handler of the engine reads them
using TKeyEvent = std::function<void(uint16_t& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(char& key)>;
using TNotifyEvent = std::function<void()>;

// ---------------------------------------------------------------------------
// Windows

struct TPoint {
  int x = 0;
  int y = 0;
};

enum class TBorderStyle { None, Single };
enum class TWindowState { Normal, Maximized };

struct TWindowNative;  // the SDL window behind a TWindow

// A top-level window. Its native window is made on first need (showing it,
// or taking its device context for GL), so that the pixel format chosen for
// GL can be fixed before the native window exists.
class TWindow : public TComponent {
 public:
  explicit TWindow(TComponent* owner);
  ~TWindow() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientSize(int width, int height);
  // Outer size: the client area plus the frame, when there is one.
  int Width() const;
  int Height() const;
  int Left() const;
  int Top() const;
  // The top-left corner of the client area in screen coordinates.
  TPoint ClientOrigin() const;
  void SetLeft(int left);
  void SetTop(int top);

  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState state);

  void Show();
  bool Visible() const { return visible_; }
  void BringToFront();
  // Closes the window: the destroy handler runs and, for the main window, the
  // application terminates. Safe to call from any handler; takes effect when
  // control returns to the message loop.
  void Close();
  bool Closed() const { return closed_; }

  // Runs OnDestroy once, if the window has not been destroyed yet.
  void Destroy();

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnDestroy;

  // For the GL binding and the message loop.
  TWindowNative* Native();  // makes the native window if there is none yet
  TWindowNative* NativeIfAny() const { return native_.get(); }
  void RecreateNative(bool forOpenGL);

 private:
  void ApplyGeometry();

  std::unique_ptr<TWindowNative> native_;
  std::string caption_;
  int clientWidth_ = 536;
  int clientHeight_ = 348;
  int left_ = -1;  // -1: centred on the screen
  int top_ = -1;
  TBorderStyle borderStyle_ = TBorderStyle::Single;
  TWindowState windowState_ = TWindowState::Normal;
  bool visible_ = false;
  bool closed_ = false;
  bool destroyed_ = false;
  bool forOpenGL_ = false;
};

// ---------------------------------------------------------------------------
// The application: one per process.

struct TMessage {
  uint32_t Msg;
  uint64_t WParam = 0;
  int64_t LParam = 0;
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

  // Reports an exception that escaped a handler and lets the loop go on.
  void ShowException(const std::exception& error);

  // GUI-thread timers register here; the loop fires them when due.
  void AddTimer(class TTimer* timer);
  void RemoveTimer(class TTimer* timer);

  void RegisterWindow(TWindow* window);
  void UnregisterWindow(TWindow* window);

 private:
  TApplication() = default;
  void HandleEvents(bool wait);
  void FireTimers();
  uint32_t MillisecondsToNextTimer() const;
  void UpdateActiveFromFocus();

  bool initialized_ = false;
  bool terminated_ = false;
  bool quitPosted_ = false;
  bool active_ = true;  // a started program is the foreground application
  std::string title_;
  TWindow* mainForm_ = nullptr;
  TIdleEvent onIdle_;
  std::vector<std::pair<int, TWindowHook>> hooks_;
  int nextHookId_ = 1;
  std::vector<class TTimer*> timers_;
  std::vector<TWindow*> windows_;
};

inline TApplication& Application() {
  return TApplication::Instance();
}

// A periodic timer that fires on the GUI thread from the message loop.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t ms);

  TNotifyEvent OnTimer;

  // For the message loop.
  uint32_t DueIn(uint32_t now) const;
  void FireIfDue(uint32_t now);

 private:
  bool enabled_ = true;
  uint32_t interval_ = 1000;
  uint32_t lastFired_ = 0;
};

// ---------------------------------------------------------------------------
// Cursor: counted hide and show; the cursor is hidden while hides outnumber
// shows. Positions are in screen coordinates.

void HideCursor();
void ShowCursor();
bool CursorHidden();
TPoint GetCursorPos();
void SetCursorPos(int x, int y);

}  // namespace halvane
