// halvane-script: runs the engine's script language outside the engine. A file runs as one text, -e runs its
// argument, and without either every line of standard input runs on its own, as console lines do. One host
// command, Print, writes values; errors print the way the console prints them.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "script/Script.h"
#include "script/ScriptDeclaration.h"
#include "script/ScriptFormat.h"
#include "script/ScriptHost.h"
#include "script/ScriptLine.h"

namespace halvane {
namespace {

constexpr const char* kHelp = R"(Usage: halvane-script FILE      run the file's text
       halvane-script -e TEXT   run TEXT
       halvane-script           run every line of standard input on its own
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
)";

// The tool is the application: it terminates on an interrupt, which stops a running script at its next call.
volatile std::sig_atomic_t interrupted = 0;

class TToolHost final : public IScriptHost {
 public:
  bool Terminated() override { return interrupted != 0; }
  void ProcessMessages() override {}
  void ShowMessage(const std::string& message) override { std::fprintf(stderr, "%s\n", message.c_str()); }
};

void AppendValue(std::string& out, const Variant& value) {
  switch (value.Kind()) {
    case TVarKind::Boolean:
      out += value.AsBoolean() ? "True" : "False";
      break;
    case TVarKind::Byte:
    case TVarKind::SmallInt:
    case TVarKind::Integer:
      out += IntToStr(VariantToInteger(value));
      break;
    case TVarKind::Single:
    case TVarKind::Double:
    case TVarKind::Currency:
      AppendFloat(out, VariantToFloat(value));
      break;
    case TVarKind::String:
      out += value.AsString();
      break;
    case TVarKind::Array: {
      // Not a console form: the elements in storage order, first index fastest.
      const TVariantArray& array = value.AsArray();
      out += '[';
      for (size_t n = 0; n < array.ElementCount(); ++n) {
        if (n > 0) out += ", ";
        AppendValue(out, array.Element(n));
      }
      out += ']';
      break;
    }
    default:
      break;  // an empty value prints nothing
  }
}

// Runs one text; prints its error the way the console does. False when it failed.
bool RunText(TScript& script, const std::string& text) {
  return RunScriptLine(script, text, [](const std::string& message) { std::cout << message << '\n'; });
}

// The file's lines joined with CR LF, each line ending with one, as a string list gives its text. Lines may
// end with CR LF, LF or CR.
bool ReadLines(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  const std::string bytes = content.str();
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    text.append(bytes, start, end - start);
    text += "\r\n";
    if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return true;
}

int Main(int argc, char** argv) {
  std::string text;
  bool fromInput = false;
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::cout << kHelp;
    return 0;
  }
  if (argc == 1) {
    fromInput = true;
  } else if (argc == 3 && first == "-e") {
    text = argv[2];
  } else if (argc == 2 && !first.starts_with("-")) {
    if (!ReadLines(argv[1], text)) {
      std::cout << "Exception : Cannot open file \"" << argv[1] << "\"\n";
      return 1;
    }
  } else {
    std::cerr << "halvane-script: bad arguments; see halvane-script --help\n";
    return 1;
  }

  TToolHost host;
  SetScriptHost(&host);
  std::signal(SIGINT, [](int) { interrupted = 1; });

  // Wired like a form's loader does it: the declaration, the handler, then the registry.
  TFuncs funcs;
  TFunc print;
  print.SetDeclaration("Print(ALL OPEN);");
  print.SetOnEval([](TFunc*, TArgList& args, Variant&) {
    std::string line;
    for (int i = 0; i < args.Count(); ++i) {
      Variant scratch;
      AppendValue(line, args.Items(i)->ValueOf(scratch));
    }
    std::cout << line << '\n';
  });
  print.SetFuncs(&funcs);
  TScript script;
  script.SetFunctions(&funcs);

  bool failed = false;
  if (fromInput) {
    std::string line;
    while (!interrupted && std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      failed |= !RunText(script, line);
      std::cout.flush();
    }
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
  return halvane::Main(argc, argv);
}
