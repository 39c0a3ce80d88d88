// The application object: the message loop with its idle handler, the
// activation hooks, the firing of GUI-thread timers, and the report of
// escaped exceptions.
#include "render/Application.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <memory>

#include "render/MessageBox.h"
#include "render/SanitizerSupport.h"
#include "render/Timer.h"
#include "render/WindowNative.h"

namespace halvane {

namespace {

// A crash must not leave the display in a full-screen mode: give the desktop
// mode back, then die as the signal would have made us.
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizers report crashes themselves
void RestoreDisplayAndDie(int signal) {
  SDL_Quit();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
#endif

void InstallDisplayRestore() {
  std::set_terminate([] {
    SDL_Quit();
    std::abort();
  });
#if !defined(__SANITIZE_ADDRESS__)
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, RestoreDisplayAndDie);
#endif
}

}  // namespace

TApplication& TApplication::Instance() {
  static TApplication application;
  return application;
}

bool TApplication::Initialize(std::string* error) {
  if (initialized_) return true;
  KeepGLDriversLoaded();
  // A full-screen window stays up when the user switches away; the frame
  // timer pauses on deactivation instead.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    if (error) *error = std::string("Could not open the display: ") + SDL_GetError();
    return false;
  }
  // SDL falls back to a driver without a screen when no display answers; a
  // program only runs there when someone asked for that driver by name.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && std::getenv("SDL_VIDEODRIVER") == nullptr) {
    SDL_Quit();
    if (error) *error = "Could not open the display: no X11 or Wayland display answered (is DISPLAY set?)";
    return false;
  }
  // SDL restores the desktop mode on quit; make every exit go there.
  std::atexit(SDL_Quit);
  InstallDisplayRestore();
  if (driver == "x11") InstallDisplayLossHandler();
  initialized_ = true;
  return true;
}

void TApplication::Run() {
  while (!terminated_) {
    if (quitPosted_) {
      terminated_ = true;
      break;
    }
    HandleEvents(false);
    FireTimers();
    if (terminated_) break;
    if (Idle() && !terminated_) HandleEvents(true);
  }
}

bool TApplication::Idle() {
  bool done = true;
  if (!onIdle_) return done;
  // Keep the handler alive while it runs: it may replace or clear itself.
  const TIdleEvent handler = onIdle_;
  try {
    handler(done);
  } catch (const std::exception& e) {
    ShowException(e);
  }
  return done;
}

void TApplication::ProcessMessages() {
  HandleEvents(false);
  FireTimers();
}

void TApplication::HandleEvents(bool wait) {
  if (!initialized_) return;
  // A quit asked for before these messages came is the main loop's to act on.
  const bool quitAlreadyPosted = quitPosted_;
  SDL_Event event;
  bool have = wait ? SDL_WaitEventTimeout(&event, static_cast<int>(MillisecondsToNextTimer())) != 0
                   : SDL_PollEvent(&event) != 0;
  while (have) {
    try {
      switch (event.type) {
        case SDL_QUIT:
          if (mainForm_ != nullptr)
            mainForm_->Close();
          else
            Terminate();
          break;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            if (TWindow* w = FindWindowById(event.window.windowID)) w->Close();
          } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            SetActive(true);
          } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            if (SDL_GetKeyboardFocus() == nullptr) SetActive(false);
          } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                     event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            TWindow* w = FindWindowById(event.window.windowID);
            if (w != nullptr && w->OnPaint) w->OnPaint();
          }
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          keyModifiers_ = event.key.keysym.mod;
          TWindow* w = WindowOrMain(event.key.windowID);
          if (w == nullptr) break;
          uint16_t key = VirtualKeyFromSDL(event.key.keysym.sym);
          if (key == 0) break;
          const TShiftState shift = ShiftStateFromSDL(event.key.keysym.mod);
          if (event.type == SDL_KEYDOWN) {
            if (w->OnKeyDown) w->OnKeyDown(key, shift);
            // Enter and Backspace also arrive as typed characters; Tab and
            // Escape do not.
            if ((key == VK_RETURN || key == VK_BACK) && w->OnKeyPress) {
              char c = static_cast<char>(key);
              w->OnKeyPress(c);
            }
          } else if (w->OnKeyUp) {
            w->OnKeyUp(key, shift);
          }
          break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          TWindow* w = WindowOrMain(event.button.windowID);
          const Uint8 b = event.button.button;
          const TMouseEvent* handler = w == nullptr                        ? nullptr
                                       : event.type == SDL_MOUSEBUTTONDOWN ? &w->OnMouseDown
                                                                           : &w->OnMouseUp;
          if (handler == nullptr || !*handler || b < SDL_BUTTON_LEFT || b > SDL_BUTTON_RIGHT) break;
          (*handler)(b == SDL_BUTTON_LEFT     ? TMouseButton::Left
                     : b == SDL_BUTTON_MIDDLE ? TMouseButton::Middle
                                              : TMouseButton::Right,
                     ShiftStateFromSDL(keyModifiers_));
          break;
        }
        case SDL_MOUSEMOTION: {
          TWindow* w = WindowOrMain(event.motion.windowID);
          if (w == nullptr || !w->OnMouseMove) break;
          w->OnMouseMove(event.motion.xrel, event.motion.yrel, ShiftStateFromSDL(keyModifiers_));
          break;
        }
        case SDL_DROPFILE:
        case SDL_DROPTEXT: {
          // SDL hands over the text's memory; it is freed whatever the handler does.
          const std::unique_ptr<char, void (*)(void*)> file(event.drop.file, SDL_free);
          TWindow* w = WindowOrMain(event.drop.windowID);
          if (event.type != SDL_DROPFILE || w == nullptr || !w->OnDropFile || file == nullptr) break;
          w->OnDropFile(file.get());
          break;
        }
        case SDL_MOUSEWHEEL: {
          TWindow* w = WindowOrMain(event.wheel.windowID);
          if (w == nullptr || !w->OnMouseWheel || event.wheel.y == 0) break;
          const int steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
          w->OnMouseWheel(steps, ShiftStateFromSDL(keyModifiers_));
          break;
        }
        case SDL_TEXTINPUT: {
          TWindow* w = WindowOrMain(event.text.windowID);
          if (w == nullptr || !w->OnKeyPress) break;
          for (char c : Latin1FromUTF8(event.text.text)) w->OnKeyPress(c);
          break;
        }
        default:
          break;
      }
    } catch (const std::exception& e) {
      ShowException(e);
    }
    if (quitPosted_ && !quitAlreadyPosted) terminated_ = true;
    have = SDL_PollEvent(&event) != 0;
  }
}

void TApplication::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  TMessage message{active ? CM_ACTIVATE : CM_DEACTIVATE};
  // A hook may unhook itself (or another) while it runs.
  const auto hooks = hooks_;
  for (const auto& entry : hooks) {
    if (entry.second(message)) break;
  }
}

int TApplication::HookMainWindow(TWindowHook hook) {
  hooks_.emplace_back(nextHookId_, std::move(hook));
  return nextHookId_++;
}

void TApplication::UnhookMainWindow(int id) {
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const auto& e) { return e.first == id; }),
               hooks_.end());
}

void TApplication::ShowException(const std::exception& error) {
  ShowMessageBox(error.what(), title_);
}

void TApplication::AddTimer(TTimer* timer) {
  timers_.push_back(timer);
}

void TApplication::RemoveTimer(TTimer* timer) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void TApplication::FireTimers() {
  const uint32_t now = GetTickCount();
  // Index loop: a timer handler may create or free timers.
  for (size_t i = 0; i < timers_.size(); ++i) {
    try {
      timers_[i]->FireIfDue(now);
    } catch (const std::exception& e) {
      ShowException(e);
    }
  }
}

uint32_t TApplication::MillisecondsToNextTimer() const {
  uint32_t next = 100;  // wake regularly even with no timer, to see terminations
  const uint32_t now = GetTickCount();
  for (const TTimer* timer : timers_) next = std::min(next, timer->DueIn(now));
  return next;
}

void TApplication::UnregisterWindow(TWindow* window) {
  if (mainForm_ == window) mainForm_ = nullptr;
}

TWindow* TApplication::WindowOrMain(uint32_t id) const {
  TWindow* w = FindWindowById(id);
  return w != nullptr ? w : mainForm_;
}

TWindow* FindWindowById(uint32_t id) {
  SDL_Window* sdl = SDL_GetWindowFromID(id);
  if (sdl == nullptr) return nullptr;
  return static_cast<TWindow*>(SDL_GetWindowData(sdl, "halvane.window"));
}

}  // namespace halvane
