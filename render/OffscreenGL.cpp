/*
 * Gives tools a GL context to draw in with no window on screen. Create starts SDL's video system,
 * then makes a hidden window and a context on it, and the destructor releases the three in reverse
 * order. MakeCurrent is needed again only once another context has been made current.
 */
#include "render/OffscreenGL.h"

#include <SDL.h>

#include "render/SanitizerSupport.h"

#include <cstdlib>

namespace halvane {

std::unique_ptr<TOffscreenGL> TOffscreenGL::Create(int width, int height, std::string* error) {
  // The driver is picked during SDL_InitSubSystem, so the hint has to come first.
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  KeepGLDriversLoaded();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("Could not start the video system: ") + SDL_GetError();
    return nullptr;
  }
  // SDL reads these attributes when it creates the window and context; set later, they would not
  // apply.
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // From here on the destructor balances SDL_InitSubSystem, so the early returns below release
  // whatever was already made.
  std::unique_ptr<TOffscreenGL> gl(new TOffscreenGL);
  gl->width_ = width;
  gl->height_ = height;
  SDL_Window* window = SDL_CreateWindow("Halvane offscreen", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    if (error) *error = std::string("Could not create a GL window: ") + SDL_GetError();
    return nullptr;
  }
  gl->window_ = window;
  gl->context_ = SDL_GL_CreateContext(window);
  if (gl->context_ == nullptr) {
    if (error) *error = std::string("Could not create a GL context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_SetSwapInterval(0);
  return gl;
}

TOffscreenGL::~TOffscreenGL() {
  if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_ != nullptr) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TOffscreenGL::MakeCurrent() {
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
}

void TOffscreenGL::Swap() {
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

}  // namespace halvane
