#include "render/GLInfo.h"

#include <GL/gl.h>

namespace halvane {

namespace {

std::string GLString(GLenum name) {
  // glGetString gives null without a context (or for a name the context
  // refuses); an empty string is the sound answer then.
  const GLubyte* text = glGetString(name);
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

std::string GetRendererString() {
  return GLString(GL_RENDERER);
}

std::string GetExtensionsString() {
  return GLString(GL_EXTENSIONS);
}

std::string GetExtension(int32_t Index) {
  return ExtensionPiece(GetExtensionsString(), Index);
}

int32_t GetExtensionCount() {
  return ExtensionPieceCount(GetExtensionsString());
}

std::string ExtensionPiece(const std::string& Extensions, int32_t Index) {
  // Positions count from 1; w numbers the word that position i belongs to,
  // each blank opening the next one. 64-bit so that Index + 1 cannot overflow.
  const int64_t length = static_cast<int64_t>(Extensions.size());
  const int64_t index = Index;
  int64_t start = 0;
  int64_t stop = 0;
  int64_t w = 1;
  for (int64_t i = 1; i <= length; ++i) {
    if (Extensions[i - 1] == ' ') ++w;
    if (w == index) start = i + 1;
    if (w == index + 1) stop = i + 1;
  }
  const int64_t count = stop - start;
  if (start < 1) start = 1;
  if (start > length || count <= 0) return {};
  return Extensions.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
}

int32_t ExtensionPieceCount(const std::string& Extensions) {
  for (int32_t i = 0;; ++i) {
    const std::string piece = ExtensionPiece(Extensions, i);
    bool blank = true;
    for (char c : piece) blank = blank && IsBlankOrControl(c);
    if (blank) return i;  // an empty piece is blank too
  }
}

}  // namespace halvane
