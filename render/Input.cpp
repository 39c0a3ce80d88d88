// Keyboard codes and the counted cursor with its position, over SDL.
#include "render/Input.h"

#include <SDL.h>

#include "render/WindowNative.h"

namespace halvane {

uint16_t VirtualKeyFromSDL(SDL_Keycode key) {
  switch (key) {
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_F12:
      return VK_F12;
    default:
      break;
  }
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint16_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint16_t>(key);
  return 0;
}

TShiftState ShiftStateFromSDL(Uint16 mod) {
  return ((mod & KMOD_SHIFT) != 0 ? ssShift : 0) | ((mod & KMOD_ALT) != 0 ? ssAlt : 0) |
         ((mod & KMOD_CTRL) != 0 ? ssCtrl : 0);
}

std::string Latin1FromUTF8(const char* text) {
  std::string result;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; s[i] != 0;) {
    uint32_t cp = s[i];
    size_t len = cp < 0x80 ? 1 : (cp >> 5) == 0x6 ? 2 : (cp >> 4) == 0xE ? 3 : (cp >> 3) == 0x1E ? 4 : 1;
    if (len > 1) {
      cp &= 0x3F >> (len - 1);
      for (size_t k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) {
          len = k;
          cp = 0x110000;
          break;
        }
        cp = (cp << 6) | (s[i + k] & 0x3F);
      }
    }
    i += len;
    if (cp < 256) result += static_cast<char>(cp);
  }
  return result;
}

namespace {
int cursorCount = 0;  // shows minus hides; the cursor is hidden while negative
}

void HideCursor() {
  if (--cursorCount == -1) SDL_ShowCursor(SDL_DISABLE);
}

void ShowCursor() {
  if (++cursorCount == 0) SDL_ShowCursor(SDL_ENABLE);
}

// While the pointer is over one of our windows its position comes from the
// motion events SDL has seen, which costs no round trip to the display server;
// a warp's own motion event arrives with the messages of the next frame.
TPoint GetCursorPos() {
  TPoint p;
  if (SDL_Window* focus = SDL_GetMouseFocus()) {
    int wx = 0, wy = 0;
    SDL_GetMouseState(&p.x, &p.y);
    SDL_GetWindowPosition(focus, &wx, &wy);
    p.x += wx;
    p.y += wy;
  } else {
    SDL_GetGlobalMouseState(&p.x, &p.y);
  }
  return p;
}

void SetCursorPos(int x, int y) {
  const TPoint now = GetCursorPos();
  if (now.x == x && now.y == y) return;  // a warp waits for the server; spare it
  SDL_WarpMouseGlobal(x, y);
}

}  // namespace halvane
