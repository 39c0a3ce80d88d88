#include "ui/StringList.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <vector>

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

// The line may change size through the reference: it leaves the byte count
// until the next member call counts it again.
std::string& TStringList::operator[](int index) {
  CheckIndex(index);
  Settle();
  lineEndFree_ = std::min(lineEndFree_, index);
  writing_ = index;
  std::string& line = strings_[static_cast<size_t>(index)];
  bytes_ -= line.size();
  return line;
}

void TStringList::Settle() {
  if (writing_ < 0) return;
  bytes_ += strings_[static_cast<size_t>(writing_)].size();
  writing_ = -1;
}

void TStringList::Add(std::string text) {
  Settle();
  if (lineEndFree_ == Count() && !HasLineEnd(text)) ++lineEndFree_;
  bytes_ += text.size();
  strings_.push_back(std::move(text));
  KeepWithinBudget();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Settle();
  if (index < lineEndFree_) --lineEndFree_;
  if (index == 0 && dropped_ > 0) dropped_ = 0;  // the note of dropped lines goes
  bytes_ -= strings_[static_cast<size_t>(index)].size();
  strings_.erase(strings_.begin() + index);
}

void TStringList::Clear() {
  strings_.clear();
  lineEndFree_ = 0;
  bytes_ = 0;
  writing_ = -1;
  dropped_ = 0;
}

void TStringList::SetBudget(size_t maxLines, size_t maxBytes) {
  maxLines_ = std::max<size_t>(maxLines, 2);  // the note and the last line
  maxBytes_ = maxBytes;
  KeepWithinBudget();
}

// The note of dropped lines takes the place of the first line dropped and is
// not counted in the bytes. Dropping from the front of a deque costs the same
// however long the list is, so a script that prints without end runs in
// bounded memory at a steady pace.
void TStringList::KeepWithinBudget() {
  Settle();
  if (strings_.size() <= maxLines_ && bytes_ <= maxBytes_) return;
  if (dropped_ == 0) {
    strings_.emplace_front();
    ++lineEndFree_;
  }
  while ((strings_.size() > maxLines_ || bytes_ > maxBytes_) && strings_.size() > 2) {
    bytes_ -= strings_[1].size();
    strings_.erase(strings_.begin() + 1);
    if (lineEndFree_ > 1) --lineEndFree_;
    ++dropped_;
  }
  strings_[0] =
      "(" + std::to_string(dropped_) + (dropped_ == 1 ? " earlier line dropped)" : " earlier lines dropped)");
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
  Settle();
  const bool lineEndFree = lineEndFree_ == Count();
  const size_t end = text.size();
  size_t position = 0;
  while (position < end) {
    const size_t start = position;
    while (position < end && text[position] != '\r' && text[position] != '\n') ++position;
    strings_.emplace_back(text.substr(start, position - start));
    bytes_ += position - start;
    if (position < end && text[position] == '\r') ++position;
    if (position < end && text[position] == '\n') ++position;
  }
  if (lineEndFree) lineEndFree_ = Count();
  KeepWithinBudget();
}

void TStringList::SplitLineEnds() {
  Settle();
  int first = lineEndFree_;
  while (first < Count() && !HasLineEnd(strings_[static_cast<size_t>(first)])) ++first;
  if (first < Count()) {
    std::vector<std::string> tail(std::make_move_iterator(strings_.begin() + first),
                                  std::make_move_iterator(strings_.end()));
    for (const std::string& line : tail) bytes_ -= line.size();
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
bool TStringList::SaveToFile(const std::string& fileName, std::string* message) const {
  std::string reason;
  const TFileFault fault = ReplaceFileContents(ResolveWritePath(fileName), Text(), &reason);
  if (fault == TFileFault::None) return true;
  if (message) *message = ReplaceFileMessage(fileName, fault, reason);
  return false;
}

void TStringList::SaveToFile(const std::string& fileName) const {
  std::string message;
  if (!SaveToFile(fileName, &message)) throw std::runtime_error(message);
}

}  // namespace halvane
