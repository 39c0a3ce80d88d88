// The X server going away. Every X call fails from then on, and the usual
// exit path (which asks SDL to give the display its mode back) would wait for
// that server forever; there is no display left to restore, so leave at once.
#include "render/Application.h"
#include "render/WindowNative.h"

// After our own headers: Xlib's macros would clash with their names.
#include <X11/Xlib.h>
#include <unistd.h>

namespace halvane {

namespace {

int DisplayGone(Display*) {
  static const char message[] = "Lost the connection to the X display\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
  // Once only: the handler's own work must not bring us back here.
  static bool saving = false;
  if (!saving && Application().OnDisplayLost) {
    saving = true;
    Application().OnDisplayLost();
  }
  _exit(1);
}

// A request the server refuses (a GL context it cannot make, say) is not
// fatal: the call that made it reports its failure, which the engine
// handles, where Xlib's default handler would end the program.
int RequestRefused(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

void InstallDisplayLossHandler() {
  XSetIOErrorHandler(DisplayGone);
  XSetErrorHandler(RequestRefused);
}

}  // namespace halvane
