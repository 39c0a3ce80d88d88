// What a run types or runs on the console before its first frame: --exec
// lines through the console's own key handling, --run files as whole
// scripts with the console's host commands.
#include <string>
#include <vector>

#include "app/Main.h"
#include "app/ScriptFile.h"

namespace halvane {

bool TMainForm::RunStartupSteps(const std::vector<TStartupStep>& steps, std::string* error) {
  if (!Console) return true;
  // The console keeps at most MaxLineLength characters with the prompt: a
  // longer line would be cut and change its meaning.
  const size_t inputLength = Console->MaxLineLength > 0 ? static_cast<size_t>(Console->MaxLineLength - 1) : 0;
  std::vector<std::string> scripts(steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    const TStartupStep& step = steps[i];
    if (step.IsFile) {
      if (!ReadScriptFile(step.Value, scripts[i], error)) return false;
    } else if (step.Value.size() > inputLength) {
      if (error)
        *error = "--exec line of " + std::to_string(step.Value.size()) +
                 " characters is longer than the console's input line of " + std::to_string(inputLength) +
                 ": " + step.Value;
      return false;
    } else if (const size_t key = step.Value.find_first_of("\b\r"); key != std::string::npos) {
      // Typed into the console, a Backspace would edit the line and a CR would run what came before it.
      if (error)
        *error = "--exec line holds a " +
                 std::string(step.Value[key] == '\b' ? "Backspace" : "carriage return") + " at character " +
                 std::to_string(key + 1) + ", which the console would take as a key";
      return false;
    }
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].IsFile)
      RunScript(scripts[i]);
    else
      TypeIntoConsole(steps[i].Value);
  }
  return true;
}

void TMainForm::TypeIntoConsole(const std::string& line) {
  for (char c : line) Console->KeyPress(static_cast<uint8_t>(c));
  Console->EnterLine(false);  // the user's history keeps only what the user typed
}

void TMainForm::RunScript(const std::string& text) {
  Console->AboveInputLine([&] { RunConsoleLine(text); });
}

}  // namespace halvane
