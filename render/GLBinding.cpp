// The GL binding over SDL: SDL fixes a window's visual when the window is
// made, so setting a pixel format sets SDL's GL attributes and makes the
// window's native window again for GL.
#include "render/GLBinding.h"

#include "render/WindowNative.h"

namespace halvane {

// Holds the TWindow rather than its native window, so the handle stays usable when setting a
// format replaces the native one. Window and palette are borrowed: ReleaseDC frees neither.
struct TDeviceContext {
  TWindow* window = nullptr;
  TPixelFormatDescriptor format;
  bool formatSet = false;
  HPALETTE palette = nullptr;
};

struct TPaletteObject {
  TLogPalette palette;
};

struct TGLRenderContext {
  SDL_GLContext context = nullptr;
};

namespace {

// Channel sizes and shifts of the true-colour layouts a colour depth gives.
void ChannelLayout(uint8_t colorBits, TPixelFormatDescriptor& pfd) {
  struct Layout {
    uint8_t r, rs, g, gs, b, bs;
  };
  // Depths above 16 keep this 8-8-8 layout with red on top. At 8 bits or fewer red sits lowest
  // instead: red in bits 0-2, green in 3-5, blue in 6-7.
  Layout layout{8, 16, 8, 8, 8, 0};
  if (colorBits <= 8)
    layout = {3, 0, 3, 3, 2, 6};
  else if (colorBits <= 15)
    layout = {5, 10, 5, 5, 5, 0};
  else if (colorBits <= 16)
    layout = {5, 11, 6, 5, 5, 0};
  pfd.cRedBits = layout.r;
  pfd.cRedShift = layout.rs;
  pfd.cGreenBits = layout.g;
  pfd.cGreenShift = layout.gs;
  pfd.cBlueBits = layout.b;
  pfd.cBlueShift = layout.bs;
}

}  // namespace

HDC GetDC(TWindow& window) {
  auto* dc = new TDeviceContext;
  dc->window = &window;
  return dc;
}

void ReleaseDC(TWindow&, HDC dc) {
  delete dc;
}

// 1 is the sole format number; the 0 given for a null dc makes SetPixelFormat refuse.
int ChoosePixelFormat(HDC dc, const TPixelFormatDescriptor&) {
  return dc != nullptr ? 1 : 0;
}

bool SetPixelFormat(HDC dc, int format, const TPixelFormatDescriptor& pfd) {
  // A device context takes one format in its life; a second call fails and leaves the first in
  // force.
  if (dc == nullptr || format != 1 || dc->formatSet) return false;
  TPixelFormatDescriptor chosen = pfd;
  ChannelLayout(pfd.cColorBits, chosen);
  // SDL keeps these attributes globally and reads them when a GL window is made, so they are
  // cleared of earlier settings and completed before RecreateNative runs.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, chosen.cRedBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, chosen.cGreenBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, chosen.cBlueBits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, chosen.cAlphaBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, chosen.cDepthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, chosen.cStencilBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, (chosen.dwFlags & PFD_DOUBLEBUFFER) ? 1 : 0);
  dc->window->RecreateNative(true);
  // formatSet is still false here, so after a failed rebuild DescribePixelFormat keeps returning
  // 0.
  if (dc->window->NativeIfAny() == nullptr) return false;
  // SetupPixelFormat reads this flag back through DescribePixelFormat to decide whether to build a
  // palette.
  if (chosen.cColorBits <= 8) chosen.dwFlags |= PFD_NEED_PALETTE;
  dc->format = chosen;
  dc->formatSet = true;
  return true;
}

int DescribePixelFormat(HDC dc, int format, TPixelFormatDescriptor& pfd) {
  if (dc == nullptr || format != 1 || !dc->formatSet) return 0;
  pfd = dc->format;
  return 1;
}

HPALETTE CreatePalette(const TLogPalette& palette) {
  // ComputePalette gives no entries for depths above 16, which ends here as a null handle.
  if (palette.palPalEntry.empty()) return nullptr;
  return new TPaletteObject{palette};
}

// True-colour visuals have no palette to realise; the palette is kept for the
// context's lifetime all the same.
void SelectPalette(HDC dc, HPALETTE palette, bool) {
  if (dc != nullptr) dc->palette = palette;
}

void RealizePalette(HDC) {}

void DeletePalette(HPALETTE palette) {
  delete palette;
}

HGLRC CreateGLContext(HDC dc) {
  if (dc == nullptr || dc->window->NativeIfAny() == nullptr) return nullptr;
  // The context has to match the window's visual, so SetPixelFormat comes before this call. SDL
  // also makes the new context current.
  SDL_GLContext context = SDL_GL_CreateContext(dc->window->NativeIfAny()->window);
  if (context == nullptr) return nullptr;
  return new TGLRenderContext{context};
}

bool MakeGLCurrent(HDC dc, HGLRC rc) {
  if (dc == nullptr || rc == nullptr || dc->window->NativeIfAny() == nullptr) return false;
  return SDL_GL_MakeCurrent(dc->window->NativeIfAny()->window, rc->context) == 0;
}

void DeleteGLContext(HGLRC rc) {
  if (rc == nullptr) return;
  SDL_GL_DeleteContext(rc->context);
  delete rc;
}

bool SwapGLBuffers(HDC dc) {
  if (dc == nullptr || dc->window->NativeIfAny() == nullptr) return false;
  SDL_GL_SwapWindow(dc->window->NativeIfAny()->window);
  return true;
}

bool SetSwapInterval(int interval) {
  return SDL_GL_SetSwapInterval(interval) == 0;
}

int GetSwapInterval() {
  return SDL_GL_GetSwapInterval();
}

}  // namespace halvane
