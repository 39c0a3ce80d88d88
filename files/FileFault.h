// What went wrong with a file that a user or a data file names, shared by the
// reader (TReadOnlyFile) and the writer (ReplaceFileContents), so that each
// caller can word its own message for each kind of failure.
#pragma once

#include <sys/types.h>

namespace halvane {

enum class TFileFault {
  None,
  NotARegularFile,  // a folder, FIFO, device or socket, refused before it is opened
  TooLarge,         // more bytes than the reader's limit
  CannotCreate,     // the writer's new file beside the target cannot be made
  ReadOnly,         // the writer's target is a file the user may not write
  Error,            // the system's error, or a file that ends too early
};

// Why a name of this file type is refused: "a folder, not a file",
// "a FIFO, not a file", "a device, not a file", ...
const char* NotARegularFileReason(mode_t mode);

}  // namespace halvane
