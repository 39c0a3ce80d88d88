#include "app/ScriptFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "render/FilePaths.h"

namespace halvane {

bool ReadScriptFile(const std::string& fileName, std::string& text, std::string* error) {
  const auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  // Non-blocking, so that opening a FIFO returns at once; the type is then
  // checked on what was opened.
  const int fd = open(ResolvePath(fileName).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail("Cannot open script file " + fileName + ": " + std::strerror(errno));
  const std::string tooLarge =
      "Script file " + fileName + " is larger than " + std::to_string(kMaxScriptFileSize) + " bytes";
  struct stat info {};
  std::string message;
  text.clear();
  if (fstat(fd, &info) != 0) {
    message = "Cannot read script file " + fileName + ": " + std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    message = "Script file " + fileName + " is not a regular file";
  } else if (static_cast<unsigned long long>(info.st_size) > kMaxScriptFileSize) {
    message = tooLarge;
  } else {
    // The file may grow while it is read, so the limit holds for what is read.
    char chunk[1 << 16];
    for (;;) {
      const ssize_t got = read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) message = "Cannot read script file " + fileName + ": " + std::strerror(errno);
      if (got <= 0) break;
      if (text.size() + static_cast<size_t>(got) > kMaxScriptFileSize) {
        message = tooLarge;
        break;
      }
      text.append(chunk, static_cast<size_t>(got));
    }
  }
  close(fd);
  if (message.empty()) return true;
  text.clear();
  return fail(message);
}

}  // namespace halvane
