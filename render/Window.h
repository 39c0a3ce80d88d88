// Top-level windows: caption, geometry, border and state, showing and
// closing, and the key and mouse handlers the message loop calls.
#pragma once

#include <memory>
#include <string>

#include "render/Component.h"
#include "render/Input.h"

namespace halvane {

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
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelEvent OnMouseWheel;
  TDropFileEvent OnDropFile;
  // The window's picture was lost: it was uncovered or resized.
  TNotifyEvent OnPaint;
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

}  // namespace halvane
