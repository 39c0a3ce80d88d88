#include "files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
  // The system would take the name only up to its zero byte: another file.
  if (path.find('\0') != std::string::npos)
    return fail(TFileFault::CannotCreate, "the name holds a zero byte");
  struct stat target {};
  const bool exists = ::stat(path.c_str(), &target) == 0;
  if (exists && !S_ISREG(target.st_mode))
    return fail(TFileFault::NotARegularFile, NotARegularFileReason(target.st_mode));
  // The rename needs only the folder's permission; the file's own mode says
  // whether the user may change it. (Root may write any file.)
  if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    return fail(TFileFault::ReadOnly, std::strerror(errno));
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
  // The file stays its owner's where the user may say so (root replacing
  // another user's file).
  if (exists && (target.st_uid != ::geteuid() || target.st_gid != ::getegid()) &&
      ::fchown(fd, target.st_uid, target.st_gid) != 0) {
    // Not the user's to give: the new file is the user's, as any file the
    // user writes anew.
  }
  // A copy of a setuid or setgid program's bits would make the new content
  // run with its owner's rights.
  const mode_t mode = (exists ? target.st_mode : LessUmask(newFileMode)) & 01777;
  const bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, content) && ::fsync(fd) == 0;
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

std::string ReplaceFileMessage(const std::string& name, TFileFault fault, const std::string& reason) {
  switch (fault) {
    case TFileFault::None:
      return "";
    case TFileFault::NotARegularFile:
      return "Cannot create file " + name + ": not a regular file";
    case TFileFault::ReadOnly:
      return "Cannot create file " + name + ": the file is read-only";
    case TFileFault::CannotCreate:
      return "Cannot create file " + name;
    default:
      return "Cannot write file " + name + ": " + reason + "; nothing was written and the file is as it was";
  }
}

}  // namespace halvane
