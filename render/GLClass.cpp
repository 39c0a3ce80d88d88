/*
 * Sets up and runs the GL context of one window, from the global pixel-format settings to the
 * frame swap. CreateContext takes a device context, sets its format, builds a palette if the
 * format needs one, then makes the GL context and selects it as current. Full screen changes the
 * display mode through IDisplayModes and then reshapes the window. Destruction restores the
 * desktop mode if full screen is on and frees the handles, so the window must outlive the TOpenGL
 * object.
 */
#include "render/GLClass.h"

#include <GL/gl.h>

#include "render/Window.h"

namespace halvane {

bool DoubleBuffer = true;
bool ColorIndex = false;
uint8_t ColorBits = 16;
uint8_t DepthBits = 16;
uint8_t StencilBits = 8;

TPixelFormatDescriptor PixelFormatRequest() {
  TPixelFormatDescriptor pfd;
  pfd.nSize = sizeof(TPixelFormatDescriptor);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  if (DoubleBuffer) pfd.dwFlags |= PFD_DOUBLEBUFFER;
  pfd.iPixelType = ColorIndex ? PFD_TYPE_COLORINDEX : PFD_TYPE_RGBA;
  pfd.cColorBits = ColorBits;
  pfd.cDepthBits = DepthBits;
  pfd.cStencilBits = StencilBits;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

TLogPalette ComputePalette(const TPixelFormatDescriptor& described) {
  TLogPalette palette;
  // More than 16 bits of colour would ask for a palette of 2^24 or more
  // entries; no format that needs a palette is that deep.
  if (described.cColorBits > 16) return palette;
  const uint32_t n = 1u << described.cColorBits;
  const auto mask = [](uint8_t bits) { return static_cast<uint8_t>((1u << bits) - 1); };
  const uint8_t redMask = mask(described.cRedBits);
  const uint8_t greenMask = mask(described.cGreenBits);
  const uint8_t blueMask = mask(described.cBlueBits);
  // Scales a masked field to 0..255. With 3-3-2 bits and red lowest, entry 173 has red 5, green 5
  // and blue 2, giving 5 * 255 / 7 = 182 twice and 2 * 255 / 3 = 170. A channel without bits gives
  // 0 and avoids dividing by zero.
  const auto channel = [](uint32_t i, uint8_t shift, uint8_t m) {
    return m == 0 ? uint8_t{0} : static_cast<uint8_t>(((i >> shift) & m) * 255 / m);
  };
  palette.palPalEntry.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    TPaletteEntry& e = palette.palPalEntry[i];
    e.peRed = channel(i, described.cRedShift, redMask);
    e.peGreen = channel(i, described.cGreenShift, greenMask);
    e.peBlue = channel(i, described.cBlueShift, blueMask);
    e.peFlags = 0;
  }
  return palette;
}

HPALETTE SetupPixelFormat(HDC dc) {
  TPixelFormatDescriptor pfd = PixelFormatRequest();
  const int format = ChoosePixelFormat(dc, pfd);
  SetPixelFormat(dc, format, pfd);
  // On success pfd now holds the format actually set, with channel shifts and the palette flag. On
  // failure it is still the request, which never carries that flag, so no palette is made.
  DescribePixelFormat(dc, format, pfd);
  HPALETTE palette = nullptr;
  if (pfd.dwFlags & PFD_NEED_PALETTE) {
    palette = CreatePalette(ComputePalette(pfd));
    if (palette != nullptr) {
      SelectPalette(dc, palette, false);
      RealizePalette(dc);
    }
  }
  // These two settings last for one set-up, even a failed one; the depth settings keep their
  // values.
  DoubleBuffer = true;
  ColorIndex = false;
  return palette;
}

void SetDisplayMode(int width, int height, int bits, IDisplayModes& modes) {
  if (width == 0 && height == 0 && bits == 0) {
    modes.RestoreDesktopMode();
    return;
  }
  const auto want = [&](const TDevMode& m) {
    return m.BitsPerPel == static_cast<uint32_t>(bits) && m.PelsWidth == static_cast<uint32_t>(width) &&
           m.PelsHeight == static_cast<uint32_t>(height);
  };
  TDevMode mode;
  for (uint32_t i = 0;; ++i) {
    const bool listed = modes.EnumMode(i, mode);
    // A match the display refuses does not end the search, since a later entry may have the same
    // size and depth.
    if (want(mode) && modes.ChangeMode(mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) return;
    if (!listed) break;
  }
  // No listed mode matched: change a template of mode 0 with all three
  // fields, then with the depth alone, then with the size alone.
  if (!modes.EnumMode(0, mode)) mode = TDevMode{};
  mode.BitsPerPel = static_cast<uint32_t>(bits);
  mode.PelsWidth = static_cast<uint32_t>(width);
  mode.PelsHeight = static_cast<uint32_t>(height);
  mode.Fields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  if (modes.ChangeMode(mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) return;
  mode.Fields = DM_BITSPERPEL;
  // The size alone is tried only once the depth alone has been accepted. If the size is then
  // refused, the new depth stays.
  if (modes.ChangeMode(mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return;
  mode.Fields = DM_PELSWIDTH | DM_PELSHEIGHT;
  modes.ChangeMode(mode, CDS_FULLSCREEN);
}

TOpenGL::TOpenGL(TWindow* form) : Form(form) {}

TOpenGL::~TOpenGL() {
  ReleaseContext();
}

void TOpenGL::CreateContext() {
  DC = GetDC(*Form);
  // Setting the format remakes the native window, so this has to precede CreateGLContext, which
  // binds to that window.
  Palette = SetupPixelFormat(DC);
  RC = CreateGLContext(DC);
  MakeCurrent();
}

void TOpenGL::MakeCurrent() {
  if (DC != nullptr && RC != nullptr) MakeGLCurrent(DC, RC);
}

void TOpenGL::Clear() {
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void TOpenGL::Swap() {
  SwapGLBuffers(DC);
}

void TOpenGL::SetFullscreen(bool value) {
  Fullscreen = value;
  if (value) {
    // ColorBits is the global setting, so the display depth follows the depth requested for the
    // pixel format.
    SetDisplayMode(Width, Height, ColorBits, *DisplayModes);
    Form->SetLeft(0);
    Form->SetTop(0);
    Form->SetBorderStyle(TBorderStyle::None);
    Form->SetWindowState(TWindowState::Maximized);
    Form->BringToFront();
  } else {
    SetDisplayMode(0, 0, 0, *DisplayModes);
    Form->SetBorderStyle(TBorderStyle::Single);
  }
}

void TOpenGL::ReleaseContext() {
  if (Fullscreen) SetDisplayMode(0, 0, 0, *DisplayModes);
  if (RC != nullptr) {
    // Needs DC, which is why the device context is released last.
    MakeGLCurrent(DC, RC);
    DeleteGLContext(RC);
    RC = nullptr;
  }
  if (Palette != nullptr) {
    // The device context only borrowed this palette; it is freed here, after the GL context.
    DeletePalette(Palette);
    Palette = nullptr;
  }
  if (DC != nullptr) {
    ReleaseDC(*Form, DC);
    DC = nullptr;
  }
}

}  // namespace halvane
