// The prompt of halvane-script at a terminal: lines typed are edited, recalled from a history with Up and
// Down, and dropped by Ctrl+C. Built on libedit's own interface, with the keys read here: libedit's read goes
// on waiting when Ctrl+C comes between two keys, where this one wakes.
#pragma once

#include <string>

struct editline;
struct historyW;

namespace halvane {

class TTerminalPrompt {
 public:
  enum class TRead { Line, Interrupted, End };

  // Takes standard input and output, which must be a terminal. `name` picks the lines of ~/.editrc that
  // apply.
  explicit TTerminalPrompt(const char* name);
  ~TTerminalPrompt();
  TTerminalPrompt(const TTerminalPrompt&) = delete;
  TTerminalPrompt& operator=(const TTerminalPrompt&) = delete;

  // Shows the prompt and reads one line into `line`, without its line end. Interrupted when Ctrl+C dropped
  // what was typed; End on Ctrl+D at an empty line or at the end of the input. Every key is a byte, so the
  // line holds the bytes typed whatever the locale.
  TRead Read(std::string& line);
  // Adds the line to the history that Up and Down walk.
  void Remember(const std::string& line);

  // Wakes a Read in progress, which then returns Interrupted. Safe to call from a signal handler: the tool's
  // SIGINT handler calls it.
  static void Interrupt();

 private:
  editline* editor_ = nullptr;
  historyW* history_ = nullptr;
};

}  // namespace halvane
