// Keyboard and pointer input: the virtual-key codes and modifier flags the
// engine acts on, the key and mouse handler types of windows, and the counted
// cursor with its position.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace halvane {

enum : uint16_t {
  VK_BACK = 8,
  VK_TAB = 9,
  VK_RETURN = 13,
  VK_ESCAPE = 27,
  VK_SPACE = 32,
  VK_PRIOR = 33,  // PageUp
  VK_NEXT = 34,   // PageDown
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
  VK_INSERT = 45,
  VK_HOME = 36,
  VK_F12 = 123,
};

// The modifier keys held, left or right alike.
using TShiftState = uint32_t;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4;

enum class TMouseButton { Left, Right, Middle };

using TKeyEvent = std::function<void(uint16_t& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(char& key)>;
using TMouseEvent = std::function<void(TMouseButton button, TShiftState shift)>;
// steps > 0: the wheel turned away from the user.
using TMouseWheelEvent = std::function<void(int steps, TShiftState shift)>;
// The pointer moved by dx, dy pixels (y downward) over the window.
using TMouseMoveEvent = std::function<void(int dx, int dy, TShiftState shift)>;
// A file dropped on the window, by its path.
using TDropFileEvent = std::function<void(const std::string& fileName)>;

struct TPoint {
  int x = 0;
  int y = 0;
};

// The cursor is hidden while hides outnumber shows. Positions are in screen
// coordinates.
void HideCursor();
void ShowCursor();
TPoint GetCursorPos();
void SetCursorPos(int x, int y);

}  // namespace halvane
