// The GL binding of the window system: a window's device context, pixel
// formats, logical palettes, GL contexts and the buffer swap. Handles are
// opaque; a null handle means failure. Used by the GL context object.
#pragma once

#include <cstdint>
#include <vector>

namespace halvane {

class TWindow;

constexpr uint32_t PFD_DOUBLEBUFFER = 0x01;
constexpr uint32_t PFD_DRAW_TO_WINDOW = 0x04;
constexpr uint32_t PFD_SUPPORT_OPENGL = 0x20;
constexpr uint32_t PFD_NEED_PALETTE = 0x80;
constexpr uint8_t PFD_TYPE_RGBA = 0;
constexpr uint8_t PFD_TYPE_COLORINDEX = 1;
constexpr uint8_t PFD_MAIN_PLANE = 0;

// The 40-byte pixel-format descriptor, field for field.
struct TPixelFormatDescriptor {
  uint16_t nSize = 0;
  uint16_t nVersion = 0;
  uint32_t dwFlags = 0;
  uint8_t iPixelType = 0;
  uint8_t cColorBits = 0;
  uint8_t cRedBits = 0;
  uint8_t cRedShift = 0;
  uint8_t cGreenBits = 0;
  uint8_t cGreenShift = 0;
  uint8_t cBlueBits = 0;
  uint8_t cBlueShift = 0;
  uint8_t cAlphaBits = 0;
  uint8_t cAlphaShift = 0;
  uint8_t cAccumBits = 0;
  uint8_t cAccumRedBits = 0;
  uint8_t cAccumGreenBits = 0;
  uint8_t cAccumBlueBits = 0;
  uint8_t cAccumAlphaBits = 0;
  uint8_t cDepthBits = 0;
  uint8_t cStencilBits = 0;
  uint8_t cAuxBuffers = 0;
  uint8_t iLayerType = 0;
  uint8_t bReserved = 0;
  uint32_t dwLayerMask = 0;
  uint32_t dwVisibleMask = 0;
  uint32_t dwDamageMask = 0;
};
static_assert(sizeof(TPixelFormatDescriptor) == 40);

struct TPaletteEntry {
  uint8_t peRed = 0;
  uint8_t peGreen = 0;
  uint8_t peBlue = 0;
  uint8_t peFlags = 0;
};

struct TLogPalette {
  uint16_t palVersion = 0x300;
  std::vector<TPaletteEntry> palPalEntry;  // palNumEntries is its size
};

struct TDeviceContext;
struct TPaletteObject;
struct TGLRenderContext;
using HDC = TDeviceContext*;
using HPALETTE = TPaletteObject*;
using HGLRC = TGLRenderContext*;

HDC GetDC(TWindow& window);
void ReleaseDC(TWindow& window, HDC dc);

// The window system offers one format per request: the closest it can give.
int ChoosePixelFormat(HDC dc, const TPixelFormatDescriptor& pfd);
bool SetPixelFormat(HDC dc, int format, const TPixelFormatDescriptor& pfd);
// Fills pfd with the format set on dc; returns the number of formats, 0 on failure.
int DescribePixelFormat(HDC dc, int format, TPixelFormatDescriptor& pfd);

HPALETTE CreatePalette(const TLogPalette& palette);
void SelectPalette(HDC dc, HPALETTE palette, bool background);
void RealizePalette(HDC dc);
void DeletePalette(HPALETTE palette);

HGLRC CreateGLContext(HDC dc);
bool MakeGLCurrent(HDC dc, HGLRC rc);
void DeleteGLContext(HGLRC rc);
bool SwapGLBuffers(HDC dc);

// Pacing of the current context's swaps: 0 swaps at once, 1 waits for the
// vertical retrace, -1 waits unless the frame is late (adaptive sync).
// False when the driver does not offer that interval.
bool SetSwapInterval(int interval);
// The interval in force for the current context.
int GetSwapInterval();

}  // namespace halvane
