// The embedding interface: host commands from a declaration and a callable,
// variables in and out, errors with their line and column.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "halvane/script.h"

namespace halvane {
namespace {

TEST(ScriptEngine, CommandsGetTypedArgumentsAndGiveResults) {
  ScriptEngine engine;
  std::vector<ScriptValue> seen;
  // The span is a view of the arguments, so they are copied into seen to be compared once Run has
  // returned. The result is an empty value, as the declaration names no result type.
  engine.AddCommand("Take(ALL OPEN);", [&seen](std::span<const ScriptValue> args) {
    seen.assign(args.begin(), args.end());
    return ScriptValue();
  });
  // One callable serves both parameter patterns, so it must find out which one the call matched by
  // the alternative that the first argument holds: 21 takes the Integer branch and gives 42, 'ab'
  // the String branch and gives 'abab'.
  engine.AddCommand("Twice(INTEGER), (STRING): ALL;", [](std::span<const ScriptValue> args) {
    if (const auto* i = std::get_if<int32_t>(&args[0])) return ScriptValue(*i * 2);
    return ScriptValue(std::get<std::string>(args[0]) + std::get<std::string>(args[0]));
  });
  ASSERT_EQ(engine.Run("Take(1, 2.5, 'x', TRUE); a := Twice(21); b := Twice('ab')"), std::nullopt);
  EXPECT_EQ(seen, (std::vector<ScriptValue>{int32_t{1}, 2.5, std::string("x"), true}));
  EXPECT_EQ(engine.Variable("a"), ScriptValue(int32_t{42}));
  EXPECT_EQ(engine.Variable("B"), ScriptValue(std::string("abab")));  // names are case-blind
  EXPECT_EQ(engine.Variable("never"), std::nullopt);
}

TEST(ScriptEngine, ErrorsCarryTheirLineAndColumn) {
  struct Case {
    const char* text;
    const char* message;
    int position, line, column;
  };
  const Case cases[] = {
      {"x := ;", "Syntaxerror: Expression expected. [Position 6]", 6, 1, 6},
      {"x := 1;\r\ny := (x + ;", "Syntaxerror: Expression expected. [Position 20]", 20, 2, 11},
      {"a := 1;\n\nb := a DIV 0", "Runtimeerror: Division by zero [Position 17]", 17, 3, 8},
  };
  ScriptEngine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto error = engine.Run(c.text);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, c.message);
    EXPECT_EQ((std::array{error->position, error->line, error->column}),
              (std::array{c.position, c.line, c.column}));
  }
  // Compile alone finds the syntax error and runs nothing.
  EXPECT_TRUE(engine.Compile("y := 1 +"));
  EXPECT_EQ(engine.Compile("y := 1"), std::nullopt);
  // A compiled but not run text makes y known without a value: an empty ScriptValue, where an
  // unknown name gives nullopt.
  EXPECT_EQ(engine.Variable("y"), ScriptValue());
}

TEST(ScriptEngine, ACommandsExceptionEndsTheScriptAtTheCall) {
  ScriptEngine engine;
  engine.AddCommand("Fail(STRING);", [](std::span<const ScriptValue> args) -> ScriptValue {
    throw std::runtime_error(std::get<std::string>(args[0]));
  });
  // Seven characters, the line break and two spaces come before Fail, hence position 11. What ran
  // before the failing call stays done, so x keeps 1 and the second assignment is not reached.
  const auto error = engine.Run("x := 1;\n  Fail('no disk'); x := 2");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "Runtimeerror: no disk [Position 11]");
  EXPECT_EQ(error->line, 2);
  EXPECT_EQ(engine.Variable("x"), ScriptValue(int32_t{1}));
}

TEST(ScriptEngine, BadDeclarationsAndTakenNamesAreRefused) {
  ScriptEngine engine;
  const auto nothing = [](std::span<const ScriptValue>) { return ScriptValue(); };
  // In turn: no name at all, a word of the language's own, an unknown parameter type, and the name
  // of a built-in function in lower case.
  for (const char* declaration : {"", "Repeat(INTEGER);", "F(NUMBER);", "copy(STRING);"}) {
    SCOPED_TRACE(declaration);
    EXPECT_THROW(engine.AddCommand(declaration, nothing), std::invalid_argument);
  }
  engine.AddCommand("Mine;", nothing);
  // Different parameters do not make a second command of the same name acceptable, and the refusal
  // leaves the first one usable.
  EXPECT_THROW(engine.AddCommand("Mine(INTEGER);", nothing), std::invalid_argument);
  EXPECT_EQ(engine.Run("Mine"), std::nullopt);
}

TEST(ScriptEngine, HostVariablesKeepTheirValuesFromRunToRun) {
  ScriptEngine engine;
  engine.SetVariable("Count", int32_t{1});
  ASSERT_EQ(engine.Run("Count := Count + 1; own := Count"), std::nullopt);
  EXPECT_EQ(engine.Variable("own"), ScriptValue(int32_t{2}));
  ASSERT_EQ(engine.Run("Count := Count + 1"), std::nullopt);
  EXPECT_EQ(engine.Variable("count"), ScriptValue(int32_t{3}));
  EXPECT_EQ(engine.Variable("own"), std::nullopt);  // the last text has no such name
  // The host may change the type of its variable, here from Integer to String, which an assignment
  // in a script may not.
  engine.SetVariable("Count", std::string("reset"));
  ASSERT_EQ(engine.Run("s := Count + '!'"), std::nullopt);
  EXPECT_EQ(engine.Variable("s"), ScriptValue(std::string("reset!")));

  ASSERT_EQ(engine.Run("SetArray(grid, INTEGER, 2)"), std::nullopt);
  // An array is reported by an exception, so that it can't be mistaken for the nullopt of an
  // unknown name.
  EXPECT_THROW(engine.Variable("grid"), std::invalid_argument);
}

TEST(ScriptEngine, ARunInsideACommandIsRefused) {
  ScriptEngine engine;
  std::optional<ScriptError> inner;
  engine.AddCommand("Again;", [&](std::span<const ScriptValue>) {
    // The refusal comes back as an ordinary error to the command, which goes on, so the outer run
    // still succeeds. Position 0 lies before the first character, as the error belongs to no place
    // in the text.
    inner = engine.Run("x := 1");
    return ScriptValue();
  });
  EXPECT_EQ(engine.Run("Again"), std::nullopt);
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->position, 0);
  EXPECT_FALSE(inner->message.empty());
}

}  // namespace
}  // namespace halvane
