#include "ui/StringList.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "files/AtomicFile.h"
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

// ConDump's file: all or nothing, and a FIFO, device or folder is refused
// before anything is opened, so nothing blocks on it.
void TStringList::SaveToFile(const std::string& fileName) const {
  std::string reason;
  switch (ReplaceFileContents(ResolveWritePath(fileName), Text(), &reason)) {
    case TFileFault::None:
      return;
    case TFileFault::NotARegularFile:
      throw std::runtime_error("Cannot create file " + fileName + ": not a regular file");
    case TFileFault::CannotCreate:
      throw std::runtime_error("Cannot create file " + fileName);
    default:
      throw std::runtime_error("Cannot write file " + fileName + ": " + reason +
                               "; nothing was written and the file is as it was");
  }
}

}  // namespace halvane
