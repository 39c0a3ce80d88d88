// A modal dialog window drawn with Dear ImGui: the window-system side of the
// start-up dialog. The caller draws the contents with ImGui calls; SDL and
// the ImGui back ends stay inside the window-system layer.
#pragma once

#include <functional>
#include <string>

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

}  // namespace halvane
