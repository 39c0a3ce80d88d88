#include "files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace halvane {

namespace {

// Writes all of content to fd, going on after short writes and
// interruptions; false with errno set when writing fails.
bool WriteAll(int fd, std::string_view content) {
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t wrote = ::write(fd, content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote == 0) errno = EIO;  // no progress and no reason
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// mode less the umask, as open(..., mode) would make a new file.
mode_t LessUmask(mode_t mode) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mode & ~mask;
}

}  // namespace

TFileFault ReplaceFileContents(const std::string& path, std::string_view content, std::string* reason,
                               mode_t newFileMode) {
  const auto fail = [&](TFileFault fault, const std::string& why) {
    if (reason) *reason = why;
    return fault;
  };
  struct stat target {};
  const bool exists = ::stat(path.c_str(), &target) == 0;
  if (exists && !S_ISREG(target.st_mode))
    return fail(TFileFault::NotARegularFile, NotARegularFileReason(target.st_mode));
  // The file a link names is replaced, and the link stays.
  std::string file = path;
  if (exists) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      file = real;
      std::free(real);
    }
  }
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  std::string temporary = (slash == std::string::npos ? std::string() : folder) + "." + base + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return fail(TFileFault::CannotCreate, std::strerror(errno));
  const bool written = ::fchmod(fd, exists ? target.st_mode & 07777 : LessUmask(newFileMode)) == 0 &&
                       WriteAll(fd, content) && ::fsync(fd) == 0;
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  const int closeError = errno;
  if (!written || !closed || ::rename(temporary.c_str(), file.c_str()) != 0) {
    const int error = !written ? writeError : !closed ? closeError : errno;
    ::unlink(temporary.c_str());
    return fail(TFileFault::Error, std::strerror(error));
  }
  // The rename itself lasts once the folder is on the disk too.
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return TFileFault::None;
}

}  // namespace halvane
