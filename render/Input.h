// Keyboard and pointer input: the virtual-key codes the engine acts on, the
// key handler types of windows, and the counted cursor with its position.
#pragma once

#include <cstdint>
#include <functional>

namespace halvane {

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

struct TPoint {
  int x = 0;
  int y = 0;
};

// The cursor is hidden while hides outnumber shows. Positions are in screen
// coordinates.
void HideCursor();
void ShowCursor();
bool CursorHidden();
TPoint GetCursorPos();
void SetCursorPos(int x, int y);

}  // namespace halvane
