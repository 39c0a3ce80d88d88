#include "files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace halvane {

namespace {

const char* WhatItIs(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a FIFO, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  return "not a regular file";
}

}  // namespace

TReadOnlyFile::~TReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool TReadOnlyFile::Refuse(const std::string& reason) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = position_ = 0;
  reason_ = reason;
  return false;
}

bool TReadOnlyFile::Open(const std::string& path) {
  if (fd_ >= 0) Refuse("");
  reason_.clear();
  // The name is looked at before it is opened: opening a FIFO for reading
  // waits for a writer, and opening some devices does something.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Refuse(std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return Refuse(WhatItIs(info.st_mode));
  // O_NONBLOCK in case the name was swapped for a FIFO since: the open then
  // returns at once and the check below refuses it. (It changes nothing for
  // a regular file.)
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) return Refuse(std::strerror(errno));
  if (::fstat(fd_, &info) != 0) return Refuse(std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return Refuse(WhatItIs(info.st_mode));
  size_ = static_cast<uint64_t>(info.st_size);
  position_ = 0;
  return true;
}

bool TReadOnlyFile::Read(void* buffer, uint64_t count) {
  if (fd_ < 0) return false;
  if (count > Remaining()) {
    reason_ = "the file ends too early";
    return false;
  }
  auto* bytes = static_cast<char*>(buffer);
  uint64_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd_, bytes + done, count - done, static_cast<off_t>(position_ + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason_ = std::strerror(errno);
      return false;
    }
    if (got == 0) {  // the file shrank since it was opened
      reason_ = "the file ends too early";
      return false;
    }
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

}  // namespace halvane
