// Modal message boxes, or standard error where nothing may wait.
#include "render/MessageBox.h"

#include <SDL.h>

#include <cstdio>

#include "render/Application.h"

namespace halvane {

namespace {
TMessageBoxSink sink;
bool batch = false;

// SDL takes C strings: a NUL byte of a message (a script's error may quote one) shows as \x00, so that the
// rest of the message shows too.
std::string WithoutNul(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == '\0') {
      shown += "\\x00";
    } else {
      shown += c;
    }
  }
  return shown;
}
}  // namespace

void SetMessageBoxSink(TMessageBoxSink value) {
  sink = std::move(value);
}
void SetBatchMode(bool value) {
  batch = value;
}
bool BatchMode() {
  return batch;
}

void ShowMessageBox(const std::string& text, const std::string& caption) {
  if (sink) {
    sink(text, caption);
    return;
  }
  const std::string title = caption.empty() ? Application().Title() : caption;
  if (!batch && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, WithoutNul(title).c_str(), WithoutNul(text).c_str(),
                                 nullptr) == 0)
      return;
  }
  const std::string line = title + (title.empty() ? "" : ": ") + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);  // every byte, NUL bytes included
  std::fflush(stderr);
}

}  // namespace halvane
