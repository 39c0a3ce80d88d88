#include "ui/StringList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "render/FilePaths.h"

namespace halvane {

namespace {

bool HasLineEnd(std::string_view line) {
  return line.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& TStringList::operator[](int index) const {
  CheckIndex(index);
  return strings_[static_cast<size_t>(index)];
}

std::string& TStringList::operator[](int index) {
  CheckIndex(index);
  lineEndFree_ = std::min(lineEndFree_, index);
  return strings_[static_cast<size_t>(index)];
}

void TStringList::Add(std::string text) {
  if (lineEndFree_ == Count() && !HasLineEnd(text)) ++lineEndFree_;
  strings_.push_back(std::move(text));
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  if (index < lineEndFree_) --lineEndFree_;
  strings_.erase(strings_.begin() + index);
}

std::string TStringList::Text() const {
  std::string text;
  size_t size = 0;
  for (const std::string& line : strings_) size += line.size() + 2;
  text.reserve(size);
  for (const std::string& line : strings_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void TStringList::AddLines(std::string_view text) {
  const bool lineEndFree = lineEndFree_ == Count();
  const size_t end = text.size();
  size_t position = 0;
  while (position < end) {
    const size_t start = position;
    while (position < end && text[position] != '\r' && text[position] != '\n') ++position;
    strings_.emplace_back(text.substr(start, position - start));
    if (position < end && text[position] == '\r') ++position;
    if (position < end && text[position] == '\n') ++position;
  }
  if (lineEndFree) lineEndFree_ = Count();
}

void TStringList::SplitLineEnds() {
  int first = lineEndFree_;
  while (first < Count() && !HasLineEnd(strings_[static_cast<size_t>(first)])) ++first;
  if (first < Count()) {
    std::vector<std::string> tail(std::make_move_iterator(strings_.begin() + first),
                                  std::make_move_iterator(strings_.end()));
    strings_.resize(static_cast<size_t>(first));
    lineEndFree_ = first;
    // Each line reads back on its own: the CR LF after it ends whatever line
    // end the line itself ends with.
    for (std::string& line : tail) {
      line += "\r\n";
      AddLines(line);
    }
  }
  lineEndFree_ = Count();
}

namespace {

// Writes all of text to fd, going on after short writes and interruptions.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// The permission bits a file made by open(..., 0666) would get.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

// The lines go to a new file beside the target, which replaces the target
// only once every byte is written and on the disk: a full disk, a file size
// limit or a crash midway leaves the old file as it was. A FIFO, a device or
// a folder is refused before anything is opened, so nothing blocks on it.
void TStringList::SaveToFile(const std::string& fileName) const {
  std::string path = ResolveWritePath(fileName);
  struct stat target {};
  const bool exists = stat(path.c_str(), &target) == 0;
  if (exists && !S_ISREG(target.st_mode))
    throw std::runtime_error("Cannot create file " + fileName + ": not a regular file");
  // Through a symbolic link the file it names is replaced and the link stays.
  if (exists) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      path = real;
      std::free(real);
    }
  }
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = (slash == std::string::npos ? std::string() : folder) + "." + base + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("Cannot create file " + fileName);
  const std::string text = Text();
  const bool written = fchmod(fd, exists ? target.st_mode & 07777 : NewFileMode()) == 0 &&
                       WriteAll(fd, text) && fsync(fd) == 0;
  const int writeError = errno;
  const bool closed = close(fd) == 0;
  const int closeError = errno;
  const bool renamed = written && closed && rename(temporary.c_str(), path.c_str()) == 0;
  if (!renamed) {
    const int error = !written ? writeError : !closed ? closeError : errno;
    unlink(temporary.c_str());
    throw std::runtime_error("Cannot write file " + fileName + ": " + std::strerror(error) +
                             "; nothing was written and the file is as it was");
  }
  // The rename itself lasts once the folder is on the disk too.
  const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    fsync(folderFd);
    close(folderFd);
  }
}

}  // namespace halvane
