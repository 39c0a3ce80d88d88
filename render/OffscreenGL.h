// A GL context with no visible window, for tools and tests that need GL
// without a desktop. It uses SDL's offscreen video driver unless the
// environment already chose a driver.
#pragma once

#include <memory>
#include <string>

namespace halvane {

class TOffscreenGL {
 public:
  // Makes a hidden width x height window with a current GL context of RGBA
  // 8-8-8-8, 24 depth and 8 stencil bits. Returns null with a message in
  // *error when no context can be made.
  static std::unique_ptr<TOffscreenGL> Create(int width, int height, std::string* error);
  ~TOffscreenGL();

  int Width() const { return width_; }
  int Height() const { return height_; }
  void MakeCurrent();
  void Swap();

 private:
  TOffscreenGL() = default;
  void* window_ = nullptr;   // SDL_Window
  void* context_ = nullptr;  // SDL_GLContext
  int width_ = 0;
  int height_ = 0;
};

}  // namespace halvane
