/*
 * Maps the file type bits of a stat mode to a fixed phrase; the result is a string literal, never
 * freed.
 */
#include "files/FileFault.h"

#include <sys/stat.h>

namespace halvane {

const char* NotARegularFileReason(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a FIFO, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  return "not a regular file";
}

}  // namespace halvane
