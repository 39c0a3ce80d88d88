#include "ui/ConsoleHistory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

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

// Writes content to a new file beside path and renames it over path, so a
// failed or interrupted save leaves the old file whole.
bool ReplaceFile(const std::string& path, const std::string& content, std::string* error) {
  if (!MakeParentFolders(path, error)) return false;
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  errno = 0;
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  int saved = done == content.size() ? 0 : errno != 0 ? errno : EIO;
  if (close(fd) != 0 && saved == 0) saved = errno;
  if (saved == 0 && std::rename(temp.c_str(), path.c_str()) != 0) saved = errno;
  if (saved != 0) {
    unlink(temp.c_str());
    *error = std::strerror(saved);
    return false;
  }
  return true;
}

}  // namespace

std::string DefaultConsoleHistoryPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/halvane/console_history";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/state/halvane/console_history";
  return "";
}

void TConsoleHistory::UseFile(const std::string& path) {
  path_ = path;
  entries_.clear();
  if (path_.empty()) return;
  std::ifstream in(path_, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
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
  for (const std::string& entry : entries_) content += Escape(entry) + '\n';
  std::string error;
  if (!ReplaceFile(path_, content, &error) && !saveFailureReported_) {
    saveFailureReported_ = true;
    std::fprintf(stderr, "Could not save the console history to %s: %s\n", path_.c_str(), error.c_str());
  }
}

}  // namespace halvane
