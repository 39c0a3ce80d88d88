#include "TerminalPrompt.h"

#include <fcntl.h>
#include <histedit.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cwchar>

namespace halvane {
namespace {

// The last lines Up and Down walk, as many as the console keeps.
constexpr int kHistoryLines = 100;

// Ctrl+C writes a byte here, which a read waiting for a key sees: a flag alone would be seen only after the
// next key. Made once, for the process; both ends never block.
int wakeRead = -1;
int wakeWrite = -1;
// Set by ReadKey when the wake came: that read, not an earlier Ctrl+C, ended the line.
bool woken = false;
// The terminal of standard input, opened again to read it without blocking: Ctrl+C empties the terminal's
// input, so keys that were there when poll looked may be gone when the read comes. The flag belongs to this
// opening only; standard input itself, shared with the shell, stays as it is. A terminal without a name is
// read through standard input.
int keys = STDIN_FILENO;

void DrainWakes() {
  char bytes[64];
  while (read(wakeRead, bytes, sizeof bytes) > 0) {
  }
}

// libedit's key reader: the next character of standard input, decoded by the locale, or 0 (the end) when
// Ctrl+C wakes it. A byte that is no character of the locale is a key of its own.
int ReadKey(EditLine*, wchar_t* key) {
  std::mbstate_t state{};
  for (;;) {
    pollfd watched[2] = {{keys, POLLIN, 0}, {wakeRead, POLLIN, 0}};
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;  // a signal that did not wake us, such as a resize
      return -1;
    }
    if (watched[1].revents & POLLIN) {
      woken = true;
      return 0;
    }
    char byte = 0;
    const ssize_t got = read(keys, &byte, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got != 1) return got == 0 ? 0 : -1;
    const size_t decoded = std::mbrtowc(key, &byte, 1, &state);
    if (decoded == static_cast<size_t>(-2)) continue;  // a character of several bytes goes on
    if (decoded == static_cast<size_t>(-1)) *key = static_cast<unsigned char>(byte);
    return 1;
  }
}

wchar_t* Prompt(EditLine*) {
  static wchar_t text[] = L"> ";
  return text;
}

// Keys a readline user expects beyond libedit's emacs defaults: search back, Home, End, Delete and words.
constexpr const wchar_t* kBindings[][2] = {
    {L"^R", L"em-inc-search-prev"}, {L"\\e[H", L"ed-move-to-beg"},  {L"\\e[F", L"ed-move-to-end"},
    {L"\\e[1~", L"ed-move-to-beg"}, {L"\\e[4~", L"ed-move-to-end"}, {L"\\e[3~", L"ed-delete-next-char"},
    {L"\\e[1;5C", L"em-next-word"}, {L"\\e[1;5D", L"ed-prev-word"},
};

}  // namespace

TTerminalPrompt::TTerminalPrompt(const char* name) {
  // Keys decode by the user's character set. Only the character type is taken from the environment: the
  // language's texts are bytes and its numbers print the same in every locale.
  std::setlocale(LC_CTYPE, "");
  if (wakeRead < 0) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      wakeRead = ends[0];
      wakeWrite = ends[1];
    }
  }
  const char* terminal = ttyname(STDIN_FILENO);
  const int reopened = terminal ? open(terminal, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  if (reopened >= 0) keys = reopened;
  history_ = history_winit();
  HistEventW event;
  history_w(history_, &event, H_SETSIZE, kHistoryLines);
  editor_ = el_init(name, stdin, stdout, stderr);
  el_wset(editor_, EL_EDITOR, L"emacs");
  el_wset(editor_, EL_PROMPT, Prompt);
  el_wset(editor_, EL_HIST, history_w, history_);
  el_wset(editor_, EL_SIGNAL, 1);  // the terminal's mode is kept right over a suspend, a resize or Ctrl+C
  el_wset(editor_, EL_GETCFN, ReadKey);
  for (const auto& binding : kBindings) el_wset(editor_, EL_BIND, binding[0], binding[1], nullptr);
  el_source(editor_, nullptr);  // the user's ~/.editrc may change all of it
}

TTerminalPrompt::~TTerminalPrompt() {
  el_end(editor_);
  history_wend(history_);
  if (keys != STDIN_FILENO) close(keys);
  keys = STDIN_FILENO;
}

TTerminalPrompt::TRead TTerminalPrompt::Read(std::string& line) {
  DrainWakes();  // a Ctrl+C that stopped a script has been answered
  woken = false;
  int count = 0;
  const wchar_t* typed = el_wgets(editor_, &count);
  if (woken) return TRead::Interrupted;
  if (!typed || count <= 0) return TRead::End;
  line.clear();
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (int n = 0; n < count; ++n) {
    const size_t length = std::wcrtomb(bytes, typed[n], &state);
    if (length == static_cast<size_t>(-1)) {
      line += static_cast<char>(typed[n]);  // a byte that was no character
      state = {};
    } else {
      line.append(bytes, length);
    }
  }
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return TRead::Line;
}

void TTerminalPrompt::Remember(const std::string& line) {
  std::wstring characters;
  std::mbstate_t state{};
  for (size_t at = 0; at < line.size();) {
    wchar_t key = 0;
    const size_t length = std::mbrtowc(&key, line.data() + at, line.size() - at, &state);
    if (length == 0 || length > line.size() - at) {  // a NUL byte, or no character of the locale
      key = static_cast<unsigned char>(line[at]);
      state = {};
      ++at;
    } else {
      at += length;
    }
    characters += key;
  }
  HistEventW event;
  history_w(history_, &event, H_ENTER, characters.c_str());
}

void TTerminalPrompt::Interrupt() {
  if (wakeWrite < 0) return;
  const int saved = errno;
  const char byte = 1;
  const ssize_t written = write(wakeWrite, &byte, 1);  // a full pipe already holds a wake
  (void)written;
  errno = saved;
}

}  // namespace halvane
