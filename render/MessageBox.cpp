// Modal message boxes, or standard error where nothing may wait.
#include "render/MessageBox.h"

#include <SDL.h>

#include <cstdio>

#include "render/Application.h"

namespace halvane {

namespace {
TMessageBoxSink sink;
bool batch = false;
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
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0) return;
  }
  std::fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ", text.c_str());
  std::fflush(stderr);
}

}  // namespace halvane
