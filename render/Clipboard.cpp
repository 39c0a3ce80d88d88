#include "render/Clipboard.h"

#include <SDL.h>

#include "render/WindowNative.h"

namespace halvane {

namespace {

// SDL hands out a copy that the caller frees.
std::string Take(char* text) {
  if (text == nullptr) return "";
  std::string result = Latin1FromUTF8(text);
  SDL_free(text);
  return result;
}

}  // namespace

std::string GetClipboardText() {
  return SDL_WasInit(SDL_INIT_VIDEO) != 0 ? Take(SDL_GetClipboardText()) : "";
}

std::string GetPrimarySelectionText() {
  return SDL_WasInit(SDL_INIT_VIDEO) != 0 ? Take(SDL_GetPrimarySelectionText()) : "";
}

}  // namespace halvane
