// The SDL side of a TWindow, shared by the files of the window-system layer
// (windows, message loop, GL binding, modal dialogs). Nothing outside render/
// includes it.
#pragma once

#include <SDL.h>

#include <string>

#include "render/Window.h"

namespace halvane {

struct TWindowNative {
  SDL_Window* window = nullptr;
  ~TWindowNative() {
    if (window != nullptr) SDL_DestroyWindow(window);
  }
};

// The window whose native window has this SDL id, or null.
TWindow* FindWindowById(uint32_t id);

// Maps an SDL key to the virtual-key code the handlers see; 0 for keys the
// engine has no code for.
uint16_t VirtualKeyFromSDL(SDL_Keycode key);
TShiftState ShiftStateFromSDL(Uint16 mod);

// UTF-8 text to the engine's 8-bit character set: code points above 255 have
// no character there and are dropped.
std::string Latin1FromUTF8(const char* text);

// The display mode that full-screen windows take, set by a successful
// display-mode change; null while the desktop mode is in force.
const SDL_DisplayMode* ActiveFullscreenMode();

// Ends the program at once, with a message, when the X server goes away, and
// keeps a request the server refuses from ending it.
void InstallDisplayLossHandler();

}  // namespace halvane
