/*
 * Loads the GL driver libraries once per process in sanitizer builds.
 */
#include "render/SanitizerSupport.h"

#if defined(HALVANE_SANITIZE)
#include <dlfcn.h>

#include <initializer_list>
#endif

namespace halvane {

void KeepGLDriversLoaded() {
#if defined(HALVANE_SANITIZE)
  static const bool loaded = [] {
    for (const char* name : {"libGL.so.1", "libEGL.so.1", "libGLX_mesa.so.0", "libEGL_mesa.so.0",
                             "libglapi.so.0", HALVANE_GL_DRIVER}) {
      // RTLD_NODELETE keeps a library mapped even after a later dlclose; a name that fails to load
      // is passed over.
      dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
    return true;
  }();
  (void)loaded;
#endif
}

}  // namespace halvane
