// Top-level windows over SDL windows. The SDL window is made on first need,
// and made again for GL once the pixel format is known, since SDL fixes a
// window's visual when the window is created.
#include "render/Window.h"

#include <SDL.h>

#include "render/Application.h"
#include "render/WindowNative.h"

namespace halvane {

TWindow::TWindow(TComponent* owner) : TComponent(owner) {}

TWindow::~TWindow() {
  Destroy();
  Application().UnregisterWindow(this);
}

// Returns null when SDL cannot create the window; the next call then tries again.
TWindowNative* TWindow::Native() {
  if (!native_) RecreateNative(forOpenGL_);
  return native_.get();
}

// Destroys the old SDL window before making the new one, so SDL_Window pointers taken earlier
// become invalid. Caption, size, border, state and visibility are restored from the fields. The
// kind is stored first, so that a later Native() asks for the same one.
void TWindow::RecreateNative(bool forOpenGL) {
  forOpenGL_ = forOpenGL;
  native_.reset();
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (forOpenGL) flags |= SDL_WINDOW_OPENGL;
  if (borderStyle_ == TBorderStyle::None) flags |= SDL_WINDOW_BORDERLESS;
  auto native = std::make_unique<TWindowNative>();
  native->window = SDL_CreateWindow(caption_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    clientWidth_, clientHeight_, flags);
  if (native->window == nullptr) return;
  SDL_SetWindowData(native->window, "halvane.window", this);
  native_ = std::move(native);
  // Works through native_, so it must follow the move. The window is still hidden here and appears
  // with its final geometry.
  ApplyGeometry();
  if (visible_) SDL_ShowWindow(native_->window);
}

// Pushes all the stored geometry to SDL at each change, so the setters also work before a native
// window exists: their values wait in the fields until RecreateNative calls this.
void TWindow::ApplyGeometry() {
  if (!native_) return;
  SDL_Window* w = native_->window;
  SDL_SetWindowBordered(w, borderStyle_ == TBorderStyle::Single ? SDL_TRUE : SDL_FALSE);
  if (windowState_ == TWindowState::Maximized && borderStyle_ == TBorderStyle::None) {
    // A borderless maximised window at the top left is the full-screen
    // window: it takes the display mode a mode change chose, or covers the
    // desktop when the display kept its mode.
    if (const SDL_DisplayMode* mode = ActiveFullscreenMode()) {
      // SDL takes the resolution of a full-screen window from its display mode, so the mode is set
      // before the switch.
      SDL_SetWindowDisplayMode(w, mode);
      SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN);
    } else {
      // Full-screen mode has to end first, as position and size calls do not reshape a full-screen
      // window.
      SDL_SetWindowFullscreen(w, 0);
      SDL_Rect bounds;
      if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(w), &bounds) == 0) {
        // The origin matters with several displays: one to the right of a 1920 pixel wide display
        // may start at x = 1920.
        SDL_SetWindowPosition(w, bounds.x, bounds.y);
        SDL_SetWindowSize(w, bounds.w, bounds.h);
      }
    }
    return;
  }
  SDL_SetWindowFullscreen(w, 0);
  SDL_SetWindowSize(w, clientWidth_, clientHeight_);
  if (windowState_ == TWindowState::Maximized) SDL_MaximizeWindow(w);
  // Any negative value centres, each axis on its own: left_ -1 with top_ 40 centres across at y =
  // 40.
  const int x = left_ < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : left_;
  const int y = top_ < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : top_;
  SDL_SetWindowPosition(w, x, y);
}

void TWindow::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  if (native_) SDL_SetWindowTitle(native_->window, caption_.c_str());
}

// Asks SDL for the real size, which can differ from the stored one: a window covering a 1920 x
// 1080 desktop reports 1920 while clientWidth_ keeps 536 for the return to normal.
int TWindow::ClientWidth() const {
  if (!native_) return clientWidth_;
  int w = 0, h = 0;
  SDL_GetWindowSize(native_->window, &w, &h);
  return w;
}

int TWindow::ClientHeight() const {
  if (!native_) return clientHeight_;
  int w = 0, h = 0;
  SDL_GetWindowSize(native_->window, &w, &h);
  return h;
}

void TWindow::SetClientSize(int width, int height) {
  clientWidth_ = width;
  clientHeight_ = height;
  ApplyGeometry();
}

// The borders stay 0 without a native window or a frame, and the result is then the client width.
int TWindow::Width() const {
  int left = 0, right = 0;
  if (native_ && borderStyle_ == TBorderStyle::Single)
    SDL_GetWindowBordersSize(native_->window, nullptr, &left, nullptr, &right);
  return ClientWidth() + left + right;
}

int TWindow::Height() const {
  int top = 0, bottom = 0;
  if (native_ && borderStyle_ == TBorderStyle::Single)
    SDL_GetWindowBordersSize(native_->window, &top, nullptr, &bottom, nullptr);
  return ClientHeight() + top + bottom;
}

// SDL reports where the client area starts, so the frame is subtracted: client x 104 with a 4
// pixel border gives 100. A centred window with no native window yet reports 0.
int TWindow::Left() const {
  if (!native_) return left_ < 0 ? 0 : left_;
  int x = 0, y = 0, top = 0, left = 0;
  SDL_GetWindowPosition(native_->window, &x, &y);
  if (borderStyle_ == TBorderStyle::Single)
    SDL_GetWindowBordersSize(native_->window, &top, &left, nullptr, nullptr);
  return x - left;
}

int TWindow::Top() const {
  if (!native_) return top_ < 0 ? 0 : top_;
  int x = 0, y = 0, top = 0;
  SDL_GetWindowPosition(native_->window, &x, &y);
  if (borderStyle_ == TBorderStyle::Single)
    SDL_GetWindowBordersSize(native_->window, &top, nullptr, nullptr, nullptr);
  return y - top;
}

TPoint TWindow::ClientOrigin() const {
  TPoint p;
  if (native_) SDL_GetWindowPosition(native_->window, &p.x, &p.y);
  return p;
}

void TWindow::SetLeft(int left) {
  left_ = left;
  ApplyGeometry();
}

void TWindow::SetTop(int top) {
  top_ = top;
  ApplyGeometry();
}

void TWindow::SetBorderStyle(TBorderStyle style) {
  borderStyle_ = style;
  ApplyGeometry();
}

void TWindow::SetWindowState(TWindowState state) {
  windowState_ = state;
  ApplyGeometry();
}

// visible_ is set first because BringToFront ignores a window that is not visible.
void TWindow::Show() {
  visible_ = true;
  SDL_ShowWindow(Native()->window);
  BringToFront();
}

void TWindow::BringToFront() {
  if (!native_ || !visible_) return;
  SDL_RaiseWindow(native_->window);
  SDL_SetWindowInputFocus(native_->window);
}

// The main window only posts the quit and keeps its native window; another window has run
// OnDestroy and lost its native window by the time this returns.
void TWindow::Close() {
  if (closed_) return;
  closed_ = true;
  if (Application().MainForm() == this)
    Application().PostQuit();
  else
    Destroy();
}

void TWindow::Destroy() {
  if (destroyed_) return;
  // Set before the handler, so a Destroy or Close called from OnDestroy cannot run it twice. The
  // native window goes last and is still there for the handler.
  destroyed_ = true;
  if (OnDestroy) OnDestroy();
  native_.reset();
}

}  // namespace halvane
