// TReadOnlyFile: the one way the engine and its tools open a file that a user
// or a data file names. Only a regular file is opened, and only for reading;
// a folder, FIFO or device gets a clear reason instead, without anything
// waiting on it. Used by the ASE reader, the image decoders and the tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace halvane {

class TReadOnlyFile {
 public:
  TReadOnlyFile() = default;
  ~TReadOnlyFile();  // closes the file
  TReadOnlyFile(const TReadOnlyFile&) = delete;
  TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

  // Opens path read-only when it names a regular file (a link to one counts).
  // Otherwise returns false and sets Reason() to what the name is instead
  // ("a folder, not a file", "a FIFO, not a file", ...) or to the system's
  // error text ("No such file or directory").
  bool Open(const std::string& path);
  const std::string& Reason() const { return reason_; }

  int Descriptor() const { return fd_; }
  uint64_t Size() const { return size_; }  // as it was when opened
  uint64_t Position() const { return position_; }
  uint64_t Remaining() const { return size_ - (position_ < size_ ? position_ : size_); }

  // Reads exactly count bytes from the current position; false (with
  // Reason() set) when the file ends first or reading fails.
  bool Read(void* buffer, uint64_t count);
  // Moves the position; false past the end.
  bool Seek(uint64_t position);

 private:
  bool Refuse(const std::string& reason);

  int fd_ = -1;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
  std::string reason_;
};

}  // namespace halvane
