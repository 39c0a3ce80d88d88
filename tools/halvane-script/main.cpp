// halvane-script: runs the engine's script language outside the engine. A file runs as one text, its errors
// preceded by their place in it; -e runs its argument; without either (or with "-") every line of standard
// input runs on its own, as console lines do. At a terminal the lines are typed at a prompt with line editing
// and a history kept between runs, and there a variable keeps its value from one line to the next. One host
// command, Print, writes values; errors print the way the console prints them.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "TerminalPrompt.h"
#include "TextPlace.h"
#include "files/RegularFile.h"
#include "script/Script.h"
#include "script/ScriptDeclaration.h"
#include "script/ScriptFormat.h"
#include "script/ScriptHost.h"
#include "script/ScriptLine.h"
#include "script/ScriptValueText.h"
#include "ui/ConsoleHistory.h"

namespace halvane {
namespace {

constexpr const char* kHelp = R"(Usage: halvane-script FILE      run the file's text; errors start with
                                FILE:LINE:COLUMN:
       halvane-script -e TEXT   run TEXT
       halvane-script [-]       run every line of standard input on its own; at a
                                terminal, lines are typed at a prompt with editing
                                and history (Up and Down, kept between runs), a
                                variable keeps its value from line to line, and
                                Ctrl+D ends
       halvane-script --help    show this text

The language (keywords and names are case-blind):
  x := 1; s := 'it''s' + #13#10;     variables appear on first assignment and
                                     keep the type of their first value
  CONST N = 10;                      evaluated once, while compiling
  BEGIN ... END                      a block of statements separated by ";"
  IF c THEN s ELSE t                 WHILE c DO s      REPEAT s; t UNTIL c
  FOR i := 1 TO N DO s               FOR i := N DOWNTO 1 DO s
  break  continue  exit
  SetArray(a, INTEGER, 3, 4); a[2, 3] := 5; SetArray(a, 6)  (resizes the last dimension)
Values: Integer (32 bits), Float, String, Boolean (TRUE, FALSE), arrays of them.
Operators, loosest first: = <> < <= > >=  |  + - OR XOR  |  * / DIV MOD AND
  |  unary - NOT. The adding and multiplying levels group to the right
  (a - b - c is a - (b - c)), and a comparison next to AND or OR needs
  parentheses: (a > 1) AND (b < 2).
Functions: Round Trunc Int Frac inc dec length copy pos insert delete
  StrToInt IntToStr format now formatdatetime copyright Type.
Comments: { ... } and // to the end of the line.
Print(a, b, ...) writes its arguments' texts with nothing between, then a line end.

Errors print as the console prints them and the next line runs; the exit
status is 1 when anything failed, else 0. Ctrl+C stops a running script.
A file, and a line of standard input, may hold at most 4194304 bytes.
)";

// The most a script file, or one line of standard input, may hold: room for 50,000 statements of 80 bytes.
// A compiled text takes up to about 125 bytes a byte (a chain of `*` over a variable, the costliest form),
// so this keeps a hostile file within about 520 MB; an endless device or a line that never ends stops here
// too.
constexpr size_t kMaxText = size_t{4} << 20;

// The tool is the application: it terminates on an interrupt, which stops a running script at its next call.
volatile std::sig_atomic_t interrupted = 0;

class TToolHost final : public IScriptHost {
 public:
  bool Terminated() override { return interrupted != 0; }
  void ProcessMessages() override {}
  // Ctrl+C lands within so many calls, and the engine saves asking at each.
  uint32_t CallsPerLook() const override { return kCallsPerLookOfAPassiveHost; }
  void ShowMessage(const std::string& message) override {
    std::fwrite(message.data(), 1, message.size(), stderr);  // the whole byte string, NUL bytes included
    std::fputc('\n', stderr);
  }
};

// Runs one text; prints its error the way the console does. False when it failed.
bool RunText(TScript& script, const std::string& text) {
  return RunScriptLine(script, text, [](const std::string& message) { std::cout << message << '\n'; });
}

// Runs a file's text; its error is preceded by the place it names in the file.
bool RunFileText(TScript& script, const std::string& file, const std::string& text) {
  return RunScriptText(script, text, [&](const std::string& message, int position) {
    std::cout << PlacePrefix(file, text, position) << message << '\n';
  });
}

// The lines of `bytes` joined with CR LF, each line ending with one, as a string list gives its text. Lines
// may end with CR LF, LF or CR.
std::string JoinLines(const std::string& bytes) {
  std::string text;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    text.append(bytes, start, end - start);
    text += "\r\n";
    if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return text;
}

// Reads a script file of at most kMaxText bytes into `bytes`; otherwise the message says why not. Only a
// regular file is opened: a folder cannot be read, and a FIFO or a device could block or never end.
bool ReadScriptFile(const std::string& path, std::string& bytes, std::string& message) {
  TReadOnlyFile file;
  if (file.Open(path) && file.ReadAll(bytes, kMaxText)) return true;
  if (file.Fault() == TFileFault::TooLarge)
    message = "Exception : File \"" + path + "\" is larger than " + std::to_string(kMaxText) + " bytes";
  else
    message = "Exception : Cannot open file \"" + path + "\"" +
              (file.Fault() == TFileFault::NotARegularFile ? ": not a regular file" : "");
  return false;
}

enum class TInputLine { Read, End, TooLong };

// One line of standard input, without its line end (the last line may have none). A line longer than
// kMaxText stops the input there.
TInputLine ReadInputLine(std::string& line) {
  line.clear();
  for (int c = std::getchar(); c != EOF; c = std::getchar()) {
    if (c == '\n') return TInputLine::Read;
    if (line.size() == kMaxText) return TInputLine::TooLong;
    line += static_cast<char>(c);
  }
  return line.empty() ? TInputLine::End : TInputLine::Read;
}

const std::string kLineTooLong = "Exception : Input line longer than " + std::to_string(kMaxText) + " bytes";

// Runs every line of standard input as a text of its own. False when any failed.
bool RunInputLines(TScript& script) {
  bool failed = false;
  std::string line;
  while (!interrupted) {
    const TInputLine got = ReadInputLine(line);
    if (got == TInputLine::End) break;
    if (got == TInputLine::TooLong) {
      std::cout << kLineTooLong << '\n';
      return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    failed |= !RunText(script, line);
    std::cout.flush();
  }
  return !failed;
}

// A prompt is for trying things out: the variables a line has assigned (also before it failed) keep their
// values for the lines after it, as the script's predefined items, which no compile drops and no run resets.
// Their types stay fixed as in one script.
void KeepVariables(TScript& script) {
  std::vector<std::unique_ptr<TDataItem>> kept;
  for (const TDataItem* item : script.DataItems()) {
    if (item->Predefined || (item->TypeFlags & VOID) || !dynamic_cast<const TVariable*>(item)) continue;
    auto variable = std::make_unique<TVariable>(item->Name);
    variable->SetValue(item->Value);
    kept.push_back(std::move(variable));
  }
  for (auto& variable : kept) script.AddPredefined(std::move(variable));
}

// The prompt at a terminal: each line typed runs as a text of its own, and goes into the history that Up and
// Down walk, which is kept in the user's state folder like the console's. Ctrl+C stops the line's script and
// the prompt comes back; Ctrl+D on an empty line ends.
bool RunPrompt(TScript& script) {
  TTerminalPrompt prompt("halvane-script");
  TConsoleHistory history("script history");
  history.UseFile(StateFilePath("script_history"));
  for (const std::string& entry : history.Entries()) prompt.Remember(entry);
  bool failed = false;
  std::string line;
  for (;;) {
    interrupted = 0;
    const TTerminalPrompt::TRead got = prompt.Read(line);
    if (got == TTerminalPrompt::TRead::Interrupted) {  // Ctrl+C at the prompt drops what was typed
      std::cout << std::endl;
      continue;
    }
    if (got == TTerminalPrompt::TRead::End) break;
    if (line.empty()) continue;
    // A line run again does not fill the history.
    if (history.Count() == 0 || history.Recent(0) != line) prompt.Remember(line);
    history.Add(line);
    if (line.size() > kMaxText) {
      std::cout << kLineTooLong << '\n';
      failed = true;
      continue;
    }
    failed |= !RunText(script, line);
    KeepVariables(script);
    std::cout.flush();
  }
  std::cout << '\n';
  return !failed;
}

int Main(int argc, char** argv) {
  std::string text;
  std::string file;  // the file the text came from, if any
  bool fromInput = false;
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::cout << kHelp;
    return 0;
  }
  if (argc == 1 || (argc == 2 && first == "-")) {
    fromInput = true;
  } else if (argc == 3 && first == "-e") {
    text = argv[2];
  } else if (argc == 2 && !first.starts_with("-")) {
    std::string bytes;
    std::string message;
    if (!ReadScriptFile(argv[1], bytes, message)) {
      std::cout << message << '\n';
      return 1;
    }
    text = JoinLines(bytes);
    file = argv[1];
  } else {
    std::cerr << "halvane-script: bad arguments; see halvane-script --help\n";
    return 1;
  }

  TToolHost host;
  SetScriptHost(&host);
  std::signal(SIGINT, [](int) {
    interrupted = 1;
    TTerminalPrompt::Interrupt();
  });

  // Wired like a form's loader does it: the declaration, the handler, then the registry.
  TFuncs funcs;
  TFunc print;
  print.SetDeclaration("Print(ALL OPEN);");
  // The texts are written as they are made: the arguments were computed before the call, so nothing fails
  // half way, and an array of long shared strings may stand for more text than memory holds.
  print.SetOnEval([](TFunc*, TArgList& args, Variant&) {
    const auto write = [](std::string_view text) { std::cout.write(text.data(), text.size()); };
    for (int i = 0; i < args.Count(); ++i) {
      Variant scratch;
      WriteValueText(args.Items(i)->ValueOf(scratch), write);
    }
    std::cout << '\n';
  });
  print.SetFuncs(&funcs);
  TScript script;
  script.SetFunctions(&funcs);

  bool failed = false;
  if (fromInput) {
    failed = !(isatty(STDIN_FILENO) ? RunPrompt(script) : RunInputLines(script));
  } else if (!file.empty()) {
    failed = !RunFileText(script, file, text);
  } else {
    failed = !RunText(script, text);
  }
  std::cout.flush();
  SetScriptHost(nullptr);
  return failed || interrupted ? 1 : 0;
}

}  // namespace
}  // namespace halvane

int main(int argc, char** argv) {
  // What escapes the runs (memory running out while a file is read, a text joined or an error printed) is
  // reported like a run's failure, in a text that takes no memory of its own, and the status says so.
  try {
    return halvane::Main(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("Exception : Out of memory\n", stdout);
  } catch (const std::exception& error) {
    std::printf("Exception : %s\n", error.what());
  }
  std::fflush(stdout);
  return 1;
}
