#include "ui/GLText.h"

#include <GL/gl.h>

#include <cstring>
#include <stdexcept>

#include "render/Timer.h"

namespace halvane {

namespace {

// Glyph numbers reachable from a byte: c - 32 in set 0 and c + 96 in set 1,
// so -32 to 351. The lists around the 256 glyphs are reserved and left empty
// so that a code without a glyph calls an empty list of this font instead of
// whatever list another object has under that name.
constexpr GLsizei kListsBefore = 32;
constexpr GLsizei kListsAfter = 96;
constexpr GLsizei kGlyphs = 256;
constexpr GLsizei kListBlock = kListsBefore + kGlyphs + kListsAfter;

// One glyph's quad with its pen at penX: the cell of the 16 x 16 grid, the
// first glyph at the top left of the picture.
void GlyphQuad(int glyph, double penX) {
  const float s0 = static_cast<float>(glyph % 16) / 16.0f;
  const float tTop = 1.0f - static_cast<float>(glyph / 16) / 16.0f;
  const float tBottom = tTop - 0.0625f;
  glTexCoord2f(s0, tBottom);
  glVertex2d(penX, CharHeight);
  glTexCoord2f(s0 + 0.0625f, tBottom);
  glVertex2d(penX + CharWidth, CharHeight);
  glTexCoord2f(s0 + 0.0625f, tTop);
  glVertex2d(penX + CharWidth, 0);
  glTexCoord2f(s0, tTop);
  glVertex2d(penX, 0);
}

}  // namespace

uint32_t TGLFont::GetTickCountClock() {
  return GetTickCount();
}

TGLFont::TGLFont(const std::string& fileName) {
  CharWidth = ScreenWidth * 16 / 640;
  CharHeight = ScreenHeight * 16 / 480;
  Advance = ScreenWidth * 14 / 640;
  Texture.Mipmaps = false;
  FadeInterval = 1;
  if (!Texture.LoadTGA(fileName)) throw std::runtime_error("Could not load font texture");

  glBindTexture(GL_TEXTURE_2D, Texture.GetID());
  const GLuint block = glGenLists(kListBlock);
  if (block != 0) ListBase = block + kListsBefore;
  for (GLsizei i = 0; block != 0 && i < kListBlock; ++i) {
    // Compiling the reserved lists empty makes them real, empty lists.
    glNewList(block + static_cast<GLuint>(i), GL_COMPILE);
    const int glyph = i - kListsBefore;
    if (glyph >= 0 && glyph < kGlyphs) {
      glBegin(GL_QUADS);
      GlyphQuad(glyph, 0);
      glEnd();
      glTranslated(Advance, 0, 0);
    }
    glEndList();
  }
  Colour = MakePackedColor(127, 127, 127, 127);
  FadeInterval = 5;
}

TGLFont::~TGLFont() {
  if (ListBase != 0) glDeleteLists(ListBase - kListsBefore, kListBlock);
}

bool TGLFont::Elapsed(uint32_t now) {
  const bool elapsed = now - LastTick >= FadeInterval;
  LastTick = now;
  return elapsed;
}

void TGLFont::FadeOutStep() {
  if (!Elapsed(Clock())) return;
  if (Alpha() != 0)
    Colour -= 1u << 24;
  else
    FadeDone = true;
}

void TGLFont::FadeInStep() {
  if (!Elapsed(Clock())) return;
  if (Alpha() == 127)
    FadeDone = true;
  else
    Colour += 1u << 24;
}

void TGLFont::Print(int x, int y, unsigned charSet, std::string_view text) {
  glLoadIdentity();
  if (FadeMode == 0 && FadeDone) return;
  if (!FadeDone) {
    if (FadeMode == 0)
      FadeOutStep();
    else if (FadeMode == 1)
      FadeInStep();
  }
  if (charSet > 1) charSet = 1;
  Texture.Bind();
  GLbyte colour[4];
  for (int i = 0; i < 4; ++i) colour[i] = static_cast<GLbyte>(Colour >> (8 * i));
  glColor4bv(colour);
  Texture.AlphaBlend();
  if (GridMode)
    glTranslated(x * CharWidth, y * CharHeight * 2, 0);
  else
    glTranslated(x, y, 0);
  glScalef(1, 2, 1);
  // The same quads the glyph lists hold, in one batch: calling a list per
  // character costs a draw and a matrix change each, which dominates the
  // console's frame on a software renderer. The matrix ends where the lists'
  // advances would have left it.
  const size_t length = std::min(text.find('\0'), text.size());
  const int first = -32 + static_cast<int>(charSet) * 128;
  double pen = 0;
  glBegin(GL_QUADS);
  for (size_t i = 0; i < length; ++i) {
    const int glyph = static_cast<unsigned char>(text[i]) + first;
    if (glyph < 0 || glyph >= kGlyphs) continue;  // an empty list: no quad, no advance
    GlyphQuad(glyph, pen);
    pen += Advance;
  }
  glEnd();
  glTranslated(pen, 0, 0);
  glColor4b(127, 127, 127, 127);
}

void SetOrtho2D(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void DrawTexturedQuad(int width, int height) {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2i(0, height);
  glTexCoord2f(1, 0);
  glVertex2i(width, height);
  glTexCoord2f(1, 1);
  glVertex2i(width, 0);
  glTexCoord2f(0, 1);
  glVertex2i(0, 0);
  glEnd();
}

}  // namespace halvane
