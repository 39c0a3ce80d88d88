#include "files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace halvane {

TReadOnlyFile::~TReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool TReadOnlyFile::Refuse(TFileFault fault, const std::string& reason) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = position_ = 0;
  return Fail(fault, reason);
}

bool TReadOnlyFile::Fail(TFileFault fault, const std::string& reason) {
  fault_ = fault;
  reason_ = reason;
  return false;
}

bool TReadOnlyFile::Open(const std::string& path) {
  if (fd_ >= 0) Refuse(TFileFault::None, "");
  fault_ = TFileFault::None;
  reason_.clear();
  // The name is looked at before it is opened: opening a FIFO for reading
  // waits for a writer, and opening some devices does something.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Refuse(TFileFault::Error, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return Refuse(TFileFault::NotARegularFile, NotARegularFileReason(info.st_mode));
  // O_NONBLOCK in case the name was swapped for a FIFO since: the open then
  // returns at once and the check below refuses it. (It changes nothing for
  // a regular file.)
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) return Refuse(TFileFault::Error, std::strerror(errno));
  if (::fstat(fd_, &info) != 0) return Refuse(TFileFault::Error, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return Refuse(TFileFault::NotARegularFile, NotARegularFileReason(info.st_mode));
  size_ = static_cast<uint64_t>(info.st_size);
  position_ = 0;
  return true;
}

bool TReadOnlyFile::Read(void* buffer, uint64_t count) {
  if (fd_ < 0) return false;
  if (count > Remaining()) return Fail(TFileFault::Error, "the file ends too early");
  auto* bytes = static_cast<char*>(buffer);
  uint64_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd_, bytes + done, count - done, static_cast<off_t>(position_ + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fail(TFileFault::Error, std::strerror(errno));
    // The file shrank since it was opened.
    if (got == 0) return Fail(TFileFault::Error, "the file ends too early");
    done += static_cast<uint64_t>(got);
  }
  position_ += count;
  return true;
}

bool TReadOnlyFile::Seek(uint64_t position) {
  if (fd_ < 0 || position > size_) return false;
  position_ = position;
  return true;
}

bool TReadOnlyFile::ReadAll(std::string& bytes, uint64_t limit) {
  bytes.clear();
  if (fd_ < 0) return false;
  const std::string tooLarge = "the file is larger than " + std::to_string(limit) + " bytes";
  if (size_ > limit) return Fail(TFileFault::TooLarge, tooLarge);
  bytes.reserve(static_cast<size_t>(size_));
  // To the end rather than to the size seen at opening: the file may have
  // grown since (the limit holds for what is read), and some files, such as
  // those of /proc, tell no size at all.
  char chunk[1 << 16];
  uint64_t done = 0;
  for (;;) {
    const ssize_t got = ::pread(fd_, chunk, sizeof chunk, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      bytes.clear();  // leaves errno as it is
      return Fail(TFileFault::Error, std::strerror(errno));
    }
    if (got == 0) break;
    if (done + static_cast<uint64_t>(got) > limit) {
      bytes.clear();
      return Fail(TFileFault::TooLarge, tooLarge);
    }
    bytes.append(chunk, static_cast<size_t>(got));
    done += static_cast<uint64_t>(got);
  }
  size_ = position_ = done;
  return true;
}

}  // namespace halvane
