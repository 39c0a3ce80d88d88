// The OpenGL context on the main window: pixel-format settings and set-up,
// the logical palette for palette-based formats, the full-screen display
// mode, and clearing and swapping each frame. Owned by the main window.
#pragma once

#include <cstdint>

#include "render/DisplayModes.h"
#include "render/GLBinding.h"

namespace halvane {

class TWindow;

// Pixel-format settings that the next context creation uses. After each
// pixel-format set-up DoubleBuffer is true and ColorIndex false again.
extern bool DoubleBuffer;
extern bool ColorIndex;
extern uint8_t ColorBits;
extern uint8_t DepthBits;
extern uint8_t StencilBits;

// The descriptor the five settings ask for.
TPixelFormatDescriptor PixelFormatRequest();

// The logical palette for a described format: 1 shl colour-bits entries,
// each channel spread over 0..255 by its mask.
TLogPalette ComputePalette(const TPixelFormatDescriptor& described);

// Chooses and sets the pixel format of dc from the settings; returns the
// palette it made for a format that needs one, or null.
HPALETTE SetupPixelFormat(HDC dc);

// Switches the display to width x height at bits per pixel when it can;
// SetDisplayMode(0, 0, 0) returns it to the desktop mode.
void SetDisplayMode(int width, int height, int bits, IDisplayModes& modes = SystemDisplayModes());

class TOpenGL {
 public:
  explicit TOpenGL(TWindow* form);
  ~TOpenGL();
  TOpenGL(const TOpenGL&) = delete;
  TOpenGL& operator=(const TOpenGL&) = delete;

  void CreateContext();
  void MakeCurrent();
  void Clear();
  void Swap();
  void SetFullscreen(bool value);

  HDC DC = nullptr;
  HGLRC RC = nullptr;
  HPALETTE Palette = nullptr;
  bool Fullscreen = false;
  int32_t Width = 640;
  int32_t Height = 480;
  TWindow* Form;
  // The display whose mode full screen changes; tests give a list of their own.
  IDisplayModes* DisplayModes = &SystemDisplayModes();

 private:
  void ReleaseContext();
};

}  // namespace halvane
