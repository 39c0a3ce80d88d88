// TStringList: an ordered list of 8-bit strings that reads and writes text
// whose lines end with CR, LF or CR LF, optionally within a budget of lines
// and bytes. The console keeps its lines in one; the main window's ConDump
// command saves it to a file.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace halvane {

class TStringList {
 public:
  int Count() const { return static_cast<int>(strings_.size()); }
  bool Empty() const { return strings_.empty(); }
  // Raise "List index out of bounds (N)" for an index outside 0..Count-1.
  const std::string& operator[](int index) const;
  // Writing through it may put a line end into the line; the reference is
  // good until the next call of another member.
  std::string& operator[](int index);

  void Add(std::string text);
  void Delete(int index);
  void Clear();

  // Keeps at most maxLines lines of at most maxBytes bytes together: once
  // more are added, the oldest ones go and the first line says how many
  // went ("(N earlier lines dropped)"). The last line always stays, however
  // long. Without a call the list has no budget.
  void SetBudget(size_t maxLines, size_t maxBytes);
  // How many lines the budget has dropped so far.
  size_t DroppedCount() const { return dropped_; }

  // Every line followed by CR LF.
  std::string Text() const;
  // Appends the lines of text: a line ends at CR, at LF or at the pair CR LF
  // (the pair counts once), a zero byte ends the text and a final line end
  // adds no empty line.
  void AddText(std::string_view text) { AddLines(text.substr(0, text.find('\0'))); }
  // The same with zero bytes kept as ordinary characters.
  void AddLines(std::string_view text);
  void SetText(std::string_view text) {
    Clear();
    AddText(text);
  }
  // Splits every line that holds a CR or LF there, as reading Text() back
  // with AddLines would (a line ending in CR is followed by an empty line).
  // Costs only the lines from the first one that may hold a line end: the
  // list keeps how many of its leading lines are known to hold none.
  void SplitLineEnds();

  // Writes every line followed by CR LF, all or nothing: a new file beside
  // the target replaces it once it is complete and on the disk, keeping the
  // target's permissions. Raises "Cannot create file NAME" when the new file
  // cannot be made, the target is not a regular file (a FIFO, a device, a
  // folder) or is read-only for the user, and "Cannot write file NAME:
  // REASON; ..." when writing fails; either way the target is left as it was.
  void SaveToFile(const std::string& fileName) const;
  // The same, reporting by result: false with the message in *message. The
  // message is whole even where the name holds a zero byte (an exception's
  // text would end there).
  bool SaveToFile(const std::string& fileName, std::string* message) const;

  std::deque<std::string>::const_iterator begin() const { return strings_.begin(); }
  std::deque<std::string>::const_iterator end() const { return strings_.end(); }

 private:
  void CheckIndex(int index) const;
  // Counts the line last handed out for writing at its size now.
  void Settle();
  // Drops the oldest lines beyond the budget.
  void KeepWithinBudget();

  std::deque<std::string> strings_;
  int lineEndFree_ = 0;  // strings_[0 .. lineEndFree_ - 1] hold no CR or LF
  size_t bytes_ = 0;     // the lines' sizes together, but for the one being written
  int writing_ = -1;     // the line handed out for writing, not in bytes_; -1: none
  size_t maxLines_ = SIZE_MAX;
  size_t maxBytes_ = SIZE_MAX;
  size_t dropped_ = 0;  // lines dropped; when above 0, strings_[0] says so
};

}  // namespace halvane
