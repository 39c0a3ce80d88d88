#include "ui/ConsoleHistory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/AtomicFile.h"
#include "files/RegularFile.h"

namespace halvane {

namespace {

// The file holds one entry a line, ending with LF; a backslash, CR or LF of
// an entry is written as \\, \r or \n so that every entry stays one line.
std::string Escape(const std::string& entry) {
  std::string text;
  for (char c : entry) {
    if (c == '\\')
      text += "\\\\";
    else if (c == '\r')
      text += "\\r";
    else if (c == '\n')
      text += "\\n";
    else
      text += c;
  }
  return text;
}

std::string Unescape(const std::string& text) {
  std::string entry;
  for (size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : 0;
    if (text[i] == '\\' && (next == '\\' || next == 'r' || next == 'n')) {
      entry += next == 'r' ? '\r' : next == 'n' ? '\n' : '\\';
      ++i;
    } else {
      entry += text[i];
    }
  }
  return entry;
}

// Makes the folders above path that are missing, each only for its user
// (0700), as the state folder should be.
bool MakeParentFolders(const std::string& path, std::string* error) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = std::strerror(errno);
      return false;
    }
  }
  return true;
}

// More than the history file ever holds (100 entries of console lines): a
// larger file is no history of the console's and is not read.
constexpr uint64_t kMaxHistoryFileSize = 1 << 20;
// The longest entry the file keeps, escaped and with its line end, so that
// the most entries it holds still fit in a file that is read back. A longer
// one (a script pasted at halvane-script's prompt) stays for this run only:
// saved, it would make the whole file too large to read, its other entries
// lost with it.
constexpr size_t kMaxSavedEntry = kMaxHistoryFileSize / TConsoleHistory::kMaxEntries;

}  // namespace

std::string StateFilePath(const std::string& name) {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/halvane/" + name;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/state/halvane/" + name;
  return "";
}

std::string DefaultConsoleHistoryPath() {
  return StateFilePath("console_history");
}

void TConsoleHistory::UseFile(const std::string& path) {
  path_ = path;
  entries_.clear();
  if (path_.empty()) return;
  // Nothing to read when the file is missing; a FIFO, device or folder in
  // its place is not opened (nothing waits on it), and saving there then
  // reports it.
  TReadOnlyFile file;
  std::string text;
  if (!file.Open(path_) || !file.ReadAll(text, kMaxHistoryFileSize)) return;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    entries_.push_back(Unescape(line));
    if (entries_.size() > kMaxEntries) entries_.pop_front();
  }
}

void TConsoleHistory::Add(const std::string& line) {
  if (line.empty() || (!entries_.empty() && entries_.back() == line)) return;
  entries_.push_back(line);
  if (entries_.size() > kMaxEntries) entries_.pop_front();
  Save();
}

void TConsoleHistory::Save() {
  if (path_.empty()) return;
  std::string content;
  for (const std::string& entry : entries_) {
    const std::string line = Escape(entry) + '\n';
    if (line.size() <= kMaxSavedEntry) content += line;
  }
  std::string error;
  // Made for its user only, as the state folder is.
  const bool saved = MakeParentFolders(path_, &error) &&
                     ReplaceFileContents(path_, content, &error, 0600) == TFileFault::None;
  if (!saved && !saveFailureReported_) {
    saveFailureReported_ = true;
    std::fprintf(stderr, "Could not save the %s to %s: %s\n", what_.c_str(), path_.c_str(), error.c_str());
  }
}

}  // namespace halvane
