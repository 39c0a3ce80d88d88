// ReplaceFileContents: the one way the program writes a whole file that a
// user or its own state names, all or nothing. Used by ConDump (the console's
// dump), screenshots and the console history.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "files/FileFault.h"

namespace halvane {

// Writes content to a new file beside path and renames it over path only
// once every byte is written and on the disk, so a full disk, a file size
// limit or a crash midway leaves the old file as it was, and no new file
// stays behind. An existing file keeps its permission bits and, where the
// user may give it, its owner; a new name gets newFileMode less the umask.
// Neither ever carries the setuid or setgid bit. Through a symbolic link the
// file it names is replaced and the link stays. A folder, FIFO or device at
// path is refused before anything is opened, so nothing blocks on it, and so
// is a file the user may not write. Returns TFileFault::None, or
// NotARegularFile, ReadOnly, CannotCreate (the new file cannot be made, or
// the name holds a zero byte) or Error (writing, flushing or renaming
// failed), with *reason saying why.
TFileFault ReplaceFileContents(const std::string& path, std::string_view content, std::string* reason,
                               mode_t newFileMode = 0666);

// What the program says when ReplaceFileContents failed for the file the
// user named name: "Cannot create file NAME" (with ": not a regular file" or
// ": the file is read-only" where that is why), or "Cannot write file NAME:
// REASON; nothing was written and the file is as it was".
std::string ReplaceFileMessage(const std::string& name, TFileFault fault, const std::string& reason);

}  // namespace halvane
