// TConsoleHistory: the lines entered on the console, the last 100, kept
// between runs in a file of the user's state folder. The console adds each
// entered line and recalls them with Ctrl+Up and Ctrl+Down; the main window
// names the file. halvane-script's prompt keeps its lines the same way in a
// file of its own (it builds this file alone, without the rest of ui).
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

namespace halvane {

// $XDG_STATE_HOME/halvane/NAME, or ~/.local/state/halvane/NAME when
// XDG_STATE_HOME is unset, empty or relative; empty when neither that nor
// HOME is set.
std::string StateFilePath(const std::string& name);
// StateFilePath("console_history").
std::string DefaultConsoleHistoryPath();

class TConsoleHistory {
 public:
  static constexpr size_t kMaxEntries = 100;

  // `what` names the history in the message of a failed save.
  explicit TConsoleHistory(std::string what = "console history") : what_(std::move(what)) {}

  // Reads the entries kept in path (none when it does not exist, is not a
  // regular file or holds more than 1 MiB, which the history never does) and
  // saves there from now on; an empty path keeps the history for this run
  // only.
  void UseFile(const std::string& path);

  // An entered line: empty lines and a repeat of the latest entry are not
  // kept. Saves the file through a new file renamed over the old one (an
  // entry of more than 10 KiB is kept for this run only, so that the file
  // stays small enough to read back); the
  // first save that fails prints one line on standard error, later ones
  // print nothing, and the entries stay in memory either way.
  void Add(const std::string& line);

  // Oldest first.
  const std::deque<std::string>& Entries() const { return entries_; }
  int Count() const { return static_cast<int>(entries_.size()); }
  // ago 0 is the latest entry.
  const std::string& Recent(int ago) const {
    return entries_[entries_.size() - 1 - static_cast<size_t>(ago)];
  }

 private:
  void Save();

  std::deque<std::string> entries_;
  std::string path_;
  std::string what_;
  bool saveFailureReported_ = false;
};

}  // namespace halvane
