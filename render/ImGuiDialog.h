// A modal dialog window drawn with Dear ImGui: the window-system side of the
// start-up dialog. The caller draws the contents with ImGui calls; SDL and
// the ImGui back ends stay inside the window-system layer.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace halvane {

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;  // closed through the window frame
constexpr int mrClose = 3;

// Shows a window of the given client size and runs its own event loop until
// drawContents returns a result other than mrNone, or the window is closed
// through its frame (mrCancel). drawContents runs once per frame inside an
// ImGui frame whose one window fills the client area. Returns mrCancel at once
// when no window or GL context can be made.
int ShowImGuiModal(const std::string& caption, int clientWidth, int clientHeight,
                   const std::function<int()>& drawContents);

// A control's caption as the GUI library writes it: "&Close" shows "Close"
// with the C underlined and answers Alt+C; "&&" is a literal "&".
struct TCaption {
  std::string Text;
  char Accelerator = 0;                              // upper case; 0 without one
  std::size_t AcceleratorIndex = std::string::npos;  // position of its letter in Text
};
TCaption ParseCaption(std::string_view caption);

// Inside ShowImGuiModal's drawContents: true in the frame in which the
// caption's accelerator key went down with Alt held.
bool AcceleratorPressed(const TCaption& caption);

// Inside drawContents: underlines the caption's accelerator letter of the
// text drawn at (x, y) in screen coordinates.
void UnderlineAccelerator(const TCaption& caption, float x, float y);

}  // namespace halvane
