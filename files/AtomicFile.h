// ReplaceFileContents: the one way the program writes a whole file that a
// user or its own state names, all or nothing. Used by ConDump (the console's
// dump) and the console history.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "files/FileFault.h"

namespace halvane {

// Writes content to a new file beside path and renames it over path only
// once every byte is written and on the disk, so a full disk, a file size
// limit or a crash midway leaves the old file as it was. An existing file
// keeps its permission bits; a new name gets newFileMode less the umask.
// Through a symbolic link the file it names is replaced and the link stays.
// A folder, FIFO or device at path is refused before anything is opened, so
// nothing blocks on it. Returns TFileFault::None, or NotARegularFile,
// CannotCreate (the new file cannot be made) or Error (writing, flushing or
// renaming failed), with *reason saying why.
TFileFault ReplaceFileContents(const std::string& path, std::string_view content, std::string* reason,
                               mode_t newFileMode = 0666);

}  // namespace halvane
