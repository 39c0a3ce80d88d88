// Embeds Halvane's script language: a host command of our own, a variable the
// host sets and reads back, and an error with its line and column.
//   embed_script
#include <halvane/script.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

void PrintError(const halvane::ScriptError& error) {
  std::printf("error at line %d, column %d: %s\n", error.line, error.column, error.message.c_str());
}

}  // namespace

int main() {
  halvane::ScriptEngine engine;

  // Stripe(text, count): text written count times, as a String.
  engine.AddCommand("Stripe(STRING, INTEGER): STRING;", [](std::span<const halvane::ScriptValue> args) {
    const std::string& text = std::get<std::string>(args[0]);
    const int32_t count = std::get<int32_t>(args[1]);
    if (count < 0) throw std::invalid_argument("Stripe needs a count of 0 or more");
    std::string out;
    for (int32_t i = 0; i < count; ++i) out += text;
    return halvane::ScriptValue(out);
  });

  engine.SetVariable("Width", 3);
  const char* program =
      "line := Stripe('-', Width * 4);\n"
      "total := 0;\n"
      "FOR i := 1 TO 10 DO total := total + i * i;\n"
      "Width := Width + 1";
  if (const auto error = engine.Run(program)) {
    PrintError(*error);
    return 1;
  }
  std::printf("line = %s\n", std::get<std::string>(*engine.Variable("line")).c_str());
  std::printf("total = %d\n", std::get<int32_t>(*engine.Variable("TOTAL")));
  std::printf("Width = %d\n", std::get<int32_t>(*engine.Variable("Width")));

  // An error in the script, and one raised by the host command, each with its place.
  if (const auto error = engine.Run("x := 1;\ny := (x + ;")) PrintError(*error);
  if (const auto error = engine.Run("s := 'a';\ns := Stripe(s, -1)")) PrintError(*error);
  return 0;
}
