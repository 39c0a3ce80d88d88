/*
 * Checks that a declaration text such as "Twice(INTEGER), (STRING): ADD;" becomes a name,
 * parameter patterns and a result type, and that a TFunc holding it works as a command in a TFuncs
 * registry. The declaration is set first, then SetFuncs registers the command, and calls go
 * through the registered function back to the TFunc's handler. The registered function is a
 * snapshot, so a later SetDeclaration shows up at the next registration. Either side may be
 * destroyed first: a dying TFunc removes its command, and a dying registry clears the TFunc's
 * links.
 */
#include "script/ScriptDeclaration.h"

#include <gtest/gtest.h>

#include <vector>

#include "FakeScriptHost.h"
#include "ScriptTestFunctions.h"

namespace halvane::test {
namespace {

std::vector<std::vector<int>> PatternsOf(const TFunc& func) {
  std::vector<std::vector<int>> patterns;
  for (const auto& p : func.Patterns()) patterns.emplace_back(p->Items().begin(), p->Items().end());
  return patterns;
}

// The plain numbers are sums of type flags: VAR INTEGER is 32 + 4 = 36, FUNC BOOLEAN is 128 + 2 =
// 130, STRING OPEN is 16 + 256 = 272 and ARRAY INTEGER is 64 + 4 = 68. A missing parameter list
// gives one empty pattern, not zero patterns, and a missing result type gives VOID.
TEST(ScriptDeclaration, DeclarationsGiveNamePatternsAndResult) {
  struct Case {
    const char* declaration;
    const char* name;
    std::vector<std::vector<int>> patterns;
    int result;
  };
  const Case cases[] = {
      {"Quit;", "QUIT", {{}}, VOID},
      {"ConDump(string);", "CONDUMP", {{STRING}}, VOID},
      {"F(VAR INTEGER, FUNC BOOLEAN), (STRING OPEN): ARRAY INTEGER;", "F", {{36, 130}, {272}}, 68},
      {"F(INTEGER STRING)", "F", {{20}}, VOID},
      {"F(), (INTEGER)", "F", {{}, {4}}, VOID},
      {"Print(ALL OPEN);", "PRINT", {{ALL | OPEN}}, VOID},
      {"g(var array mult, func all): float string", "G", {{VAR | ARRAY | MULT, FUNC | ALL}}, FLOAT | STRING},
      {"h(void add) : integer; anything after ( is ignored", "H", {{VOID | ADD}}, INTEGER},
  };
  for (const Case& c : cases) {
    TFunc func;
    func.SetDeclaration(c.declaration);
    EXPECT_EQ(func.Declaration(), c.declaration);
    EXPECT_EQ(func.FuncName(), c.name) << c.declaration;
    EXPECT_EQ(PatternsOf(func), c.patterns) << c.declaration;
    EXPECT_EQ(func.ResultType(), c.result) << c.declaration;
  }
}

// Positions count from 1 and point at the token that did not fit. When the text ends too early,
// the last character is reported, so "F(" gives 2.
TEST(ScriptDeclaration, BadDeclarationsRaiseAndKeepWhatWasRead) {
  struct Case {
    const char* declaration;
    const char* message;
  };
  const Case cases[] = {
      {"F(INTEGER), STRING", "Syntaxerror: \"(\" expected. [Position 13]"},
      {"F(", "Syntaxerror: Name of a type or \")\" expected [Position 2]"},
      {"F(VAR)", "Syntaxerror: Name of a type or \")\" expected [Position 6]"},
      {"F(INTEGER OPEN STRING)", "Syntaxerror: \")\" expected. [Position 16]"},
      {"F(INTEGER; STRING)", "Syntaxerror: Name of a type or \")\" expected [Position 10]"},
      {"F: X", "Syntaxerror: Name of a type or \")\" expected [Position 4]"},
      {"(INTEGER)", "Syntaxerror: Name expected [Position 1]"},
      {"1abc", "Syntaxerror: Number, point or exponent expected (\"a\", 97) [Position 2]"},
  };
  for (const Case& c : cases) {
    TFunc func;
    ExpectError<ESyntaxError>([&] { func.SetDeclaration(c.declaration); }, c.message);
    EXPECT_EQ(func.Declaration(), c.declaration);
  }
  TFunc partial;
  EXPECT_THROW(partial.SetDeclaration("F(INTEGER), STRING"), ESyntaxError);
  EXPECT_EQ(partial.FuncName(), "F");
  // The comma opens the second pattern before "(" is looked for, so the failed parse leaves an
  // empty one behind.
  EXPECT_EQ(PatternsOf(partial), (std::vector<std::vector<int>>{{INTEGER}, {}}));

  TFunc empty;
  ExpectError<std::runtime_error>([&] { empty.SetDeclaration(""); },
                                  "Invalid expression for declaration \"\"");
}

TEST(ScriptDeclaration, RegisteredCommandsCallTheirHandler) {
  FakeScriptHost host;
  TFuncs funcs;
  TFunc cmd;
  cmd.SetDeclaration("Twice(INTEGER), (STRING): ADD;");
  TFunc* sender = nullptr;
  int pattern = -1;
  cmd.SetOnEval([&](TFunc* s, TArgList& args, Variant& result) {
    sender = s;
    Variant v;
    const Variant& a = args.Items(0)->ValueOf(v);
    result =
        a.Kind() == TVarKind::Integer ? Variant(a.AsInteger() * 2) : Variant(a.AsString() + a.AsString());
  });
  cmd.SetFuncs(&funcs);
  ASSERT_NE(cmd.Registered(), nullptr);
  EXPECT_EQ(funcs.Find("TWICE"), cmd.Registered());
  Variant result;
  Call(funcs, "TWICE", 1, Args(Const(Variant(21))))->Eval(result);
  EXPECT_EQ(result, Variant(42));
  // The handler is given the TFunc itself, not the function registered in funcs.
  EXPECT_EQ(sender, &cmd);

  // The extended handler replaces the plain one and learns which pattern fitted.
  cmd.SetOnExEval([&](TFunc*, int pat, TArgList&, Variant& r) {
    pattern = pat;
    r = "ex";
  });
  EXPECT_FALSE(cmd.OnEval());
  Call(funcs, "TWICE", 1, Args(Const(Variant("a"))))->Eval(result);
  EXPECT_EQ(pattern, 1);
  EXPECT_EQ(result, Variant("ex"));
  // Writing either handler clears the other, even when nullptr is written, so from here on the
  // command has no handler and a call must fail.
  cmd.SetOnEval(nullptr);
  EXPECT_FALSE(cmd.OnExEval());
  ExpectError<ERuntimeError>(
      [&] { Call(funcs, "TWICE", 5, Args(Const(Variant(1))))->Eval(result); },
      "Runtimeerror: Can't evaluate function TWICE. Event OnEval/OnExEval not definied! "
      "[Position 5]");
}

TEST(ScriptDeclaration, RegistrationFollowsFuncsAndLifetimes) {
  FakeScriptHost host;
  TFuncs first, second;
  TFunc a, b;
  a.SetDeclaration("Cmd;");
  b.SetDeclaration("Cmd(INTEGER);");
  a.SetFuncs(&first);
  ExpectError<std::runtime_error>([&] { b.SetFuncs(&first); },
                                  "A function with this name (\"CMD\") is already existing");
  // The name alone must be unique: a different parameter list does not make room for a second CMD.
  // The refused TFunc stays unregistered.
  EXPECT_EQ(b.Registered(), nullptr);

  // The registered function reflects the declaration as it was when Funcs was written.
  a.SetDeclaration("Cmd(STRING);");
  EXPECT_EQ(first.Find("CMD")->Patterns()[0]->Count(), 0);
  // Moving to another registry removes the command from first and builds a new one from the
  // current text. That is why the STRING parameter shows up now and why b can take the freed name.
  a.SetFuncs(&second);
  EXPECT_EQ(first.Find("CMD"), nullptr);
  EXPECT_EQ(second.Find("CMD")->Patterns()[0]->GetItem(0), STRING);
  b.SetFuncs(&first);
  EXPECT_NE(first.Find("CMD"), nullptr);
  a.SetFuncs(nullptr);
  EXPECT_EQ(second.Find("CMD"), nullptr);
  EXPECT_EQ(a.Funcs(), nullptr);
  {
    TFunc c;
    c.SetDeclaration("Gone;");
    c.SetFuncs(&second);
    EXPECT_NE(second.Find("GONE"), nullptr);
  }
  EXPECT_EQ(second.Find("GONE"), nullptr);  // a destroyed TFunc takes its command away

  auto registry = std::make_unique<TFuncs>();
  TFunc d;
  d.SetDeclaration("Late;");
  d.SetFuncs(registry.get());
  registry.reset();  // frees the command; the TFunc lets go of both
  EXPECT_EQ(d.Funcs(), nullptr);
  EXPECT_EQ(d.Registered(), nullptr);
}

}  // namespace
}  // namespace halvane::test
