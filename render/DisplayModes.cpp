// Display modes over SDL. SDL switches modes only for a full-screen window, so
// a successful change records the mode and the full-screen window (the
// borderless maximised one) takes it; leaving full screen gives the desktop
// mode back.
#include "render/DisplayModes.h"

#include <optional>

#include "render/Application.h"
#include "render/WindowNative.h"

namespace halvane {

namespace {

std::optional<SDL_DisplayMode> activeMode;

void ReapplyFullscreenWindows() {
  if (TWindow* main = Application().MainForm(); main != nullptr && main->NativeIfAny() != nullptr) {
    // Re-setting the state makes the window take (or leave) the mode.
    main->SetWindowState(main->WindowState());
  }
}

class TSystemDisplayModes : public IDisplayModes {
 public:
  bool EnumMode(uint32_t index, TDevMode& mode) override {
    SDL_DisplayMode sdl;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    if (static_cast<int>(index) >= SDL_GetNumDisplayModes(0)) return false;
    if (SDL_GetDisplayMode(0, static_cast<int>(index), &sdl) != 0) return false;
    mode.BitsPerPel = SDL_BITSPERPIXEL(sdl.format);
    mode.PelsWidth = static_cast<uint32_t>(sdl.w);
    mode.PelsHeight = static_cast<uint32_t>(sdl.h);
    mode.DisplayFrequency = static_cast<uint32_t>(sdl.refresh_rate);
    mode.Fields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    return true;
  }

  int32_t ChangeMode(const TDevMode& wanted, uint32_t) override {
    SDL_DisplayMode desktop;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &desktop) != 0)
      return DISP_CHANGE_BADMODE;
    // Fields the mask leaves out keep the desktop's values.
    const uint32_t bits =
        (wanted.Fields & DM_BITSPERPEL) ? wanted.BitsPerPel : SDL_BITSPERPIXEL(desktop.format);
    const int width = (wanted.Fields & DM_PELSWIDTH) ? static_cast<int>(wanted.PelsWidth) : desktop.w;
    const int height = (wanted.Fields & DM_PELSHEIGHT) ? static_cast<int>(wanted.PelsHeight) : desktop.h;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode mode;
      if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
      if (SDL_BITSPERPIXEL(mode.format) == bits && mode.w == width && mode.h == height) {
        activeMode = mode;
        ReapplyFullscreenWindows();
        return DISP_CHANGE_SUCCESSFUL;
      }
    }
    return DISP_CHANGE_BADMODE;
  }

  void RestoreDesktopMode() override {
    if (!activeMode) return;
    activeMode.reset();
    ReapplyFullscreenWindows();
  }
};

}  // namespace

IDisplayModes& SystemDisplayModes() {
  static TSystemDisplayModes modes;
  return modes;
}

const SDL_DisplayMode* ActiveFullscreenMode() {
  return activeMode ? &*activeMode : nullptr;
}

}  // namespace halvane
