// Leak checking in sanitizer builds: the GL drivers allocate memory they
// never free and are unloaded before the leak check runs, which leaves their
// leaks without a module name to suppress them by. Keeping the drivers loaded
// lets the suppression file name them. Does nothing in normal builds.
#pragma once

namespace halvane {

void KeepGLDriversLoaded();

}  // namespace halvane
