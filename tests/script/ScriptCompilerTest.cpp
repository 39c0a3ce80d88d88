/*
 * Compiles short script texts and compares the outcome, as exact text, with the expected tree or
 * error message. A recursive printer turns a tree into one line, so a test can state shape,
 * argument order and source positions in a single string; failures are compared by the message of
 * the exception. A fixture keeps one script object bound to one function table, and a test
 * compiles several texts on it in turn, so leftovers of an earlier compile would show up in a
 * later one. The last tests turn to limits: how deep nesting may go, whether the deepest accepted
 * trees fit a thread's stack, and what random token sequences do.
 */
#include "script/ScriptCompiler.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "FakeScriptHost.h"
#include "ScriptTestFunctions.h"
#include "script/Script.h"
#include "script/ScriptFormat.h"

namespace halvane::test {
namespace {

// The tree as text: calls as NAME@position(args), variables as NAME@position, elements as
// NAME@position[indices], constants by value (floats with an "f", strings quoted).
std::string Dump(const TExpr* node) {
  // A missing node prints as a word instead of being dereferenced, so a test fails with readable
  // text.
  if (!node) return "null";
  switch (node->NodeKind()) {
    case TExprKind::Const: {
      // The kind alone decides each cast below; static_cast checks nothing at run time, so kind
      // and class must agree.
      const Variant& v = static_cast<const TConstExpr*>(node)->Value;
      switch (v.Kind()) {
        case TVarKind::Integer:
          return std::to_string(v.AsInteger());
        case TVarKind::Double:
          // The suffix keeps a float 4 apart from an integer 4, which is how the tests see that 12
          // / 6 / 2 yields "4f".
          return FloatToStr(v.AsFloat()) + "f";
        case TVarKind::String:
          return "'" + v.AsString() + "'";
        case TVarKind::Boolean:
          return v.AsBoolean() ? "True" : "False";
        default:
          return "?";
      }
    }
    case TExprKind::Var:
      return std::string(node->Name()) + "@" + std::to_string(node->Position);
    case TExprKind::Array: {
      std::string text = std::string(node->Name()) + "@" + std::to_string(node->Position) + "[";
      const auto& indices = static_cast<const TArrayExpr*>(node)->Indices;
      // The comma goes before each element but the first, so an empty list leaves nothing between
      // the brackets.
      for (size_t i = 0; i < indices.size(); ++i) text += (i ? "," : "") + Dump(indices[i].get());
      return text + "]";
    }
    case TExprKind::Func: {
      std::string text = std::string(node->Name()) + "@" + std::to_string(node->Position) + "(";
      const TExprList args = static_cast<const TFuncExpr*>(node)->Args();
      for (size_t i = 0; i < args.size(); ++i) text += (i ? "," : "") + Dump(args[i]);
      return text + ")";
    }
  }
  return "?";
}

class CompilerFixture : public ::testing::Test {
 protected:
  // The script is given a pointer to the table, not the table itself. Members are destroyed in
  // reverse order of declaration, so script must stay declared after funcs to be gone before the
  // table is.
  CompilerFixture() { script.SetFunctions(&funcs); }

  // The top-level statements of the compiled text.
  std::string Tree(const std::string& text) {
    script.SetText(text);
    script.Compile();
    const std::string root = Dump(script.Root());
    // The compiler wraps the whole text in one SCRIPT call at position -1, which no real position
    // can equal since those start at 1.
    const std::string head = "SCRIPT@-1(";
    EXPECT_EQ(root.substr(0, head.size()), head);
    // Cuts off the head and the final ")". Empty text dumps as "SCRIPT@-1()", 11 characters, of
    // which 11 - 10 - 1 = 0 remain.
    return root.substr(head.size(), root.size() - head.size() - 1);
  }

  // Returns the message of the error, or the word "compiled" when there was none, so both outcomes
  // can be compared as text. An exception of another type is not caught and fails the test.
  std::string CompileError(const std::string& text) {
    script.SetText(text);
    try {
      script.Compile();
    } catch (const EScriptError& e) {
      // A failed compile must not leave a tree behind, neither a partial one nor that of a text
      // compiled before on the same script.
      EXPECT_EQ(script.Root(), nullptr);
      return e.what();
    }
    return "compiled";
  }

  FakeScriptHost host;
  TFuncs funcs;
  TScript script;
};

TEST_F(CompilerFixture, StatementsBecomeCallsWithTheirPositions) {
  // Positions count characters from 1. An IF carries the position of the token that follows its
  // THEN branch, or of the last token when the text ends there: 16 in "if b then x := 1", 17 once
  // a ";" follows. ELSE sits at its own keyword, and WHILE, REPEAT and FOR at theirs. REPEAT takes
  // its condition as first argument, ahead of the body; FOR takes variable, start, end, step and
  // body. Empty statements add no argument. Operators of equal rank group to the right, so a - b -
  // c is a - (b - c).
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {";;", ""},
      {"x := 1", "SET@1(X@1,1)"},
      {"x := 1;", "SET@1(X@1,1)"},
      {"begin x := 1; y := x end", "BEGIN@1(SET@7(X@7,1),SET@15(Y@15,X@20))"},
      {"begin ; end", "BEGIN@1()"},
      {"if b then x := 1", "IF@16(B@4,SET@11(X@11,1))"},
      {"if b then x := 1; y := 2", "IF@17(B@4,SET@11(X@11,1)),SET@19(Y@19,2)"},
      {"if b then x := 1 else x := 2", "ELSE@18(B@4,SET@11(X@11,1),SET@23(X@23,2))"},
      {"if b then x := 1 else ;", "ELSE@18(B@4,SET@11(X@11,1))"},
      {"if b then ;", "IF@11(B@4)"},
      {"if a then if b then x := 1 else x := 2", "IF@38(A@4,ELSE@28(B@14,SET@21(X@21,1),SET@33(X@33,2)))"},
      {"while i < 3 do i := i + 1", "WHILE@1(<@9(I@7,3),SET@16(I@16,+@23(I@21,1)))"},
      {"repeat x := 1; y := 2 until c", "REPEAT@1(C@29,SET@8(X@8,1),SET@16(Y@16,2))"},
      {"repeat until done", "REPEAT@1(DONE@14)"},
      {"for i := 1 to n do exit", "FOR@1(I@5,1,N@15,1,EXIT@20())"},
      {"for i := n downto 1 do ;", "FOR@1(I@5,N@10,1,-1)"},
      {"for a[0] := 1 to 3 do ;", "FOR@1(A@5[0],1,3,1)"},
      {"a[i, 2] := 'x'", "SET@1(A@1[I@3,2],'x')"},
      {"a[1]", "SET@1(A@1[1])"},
      {"exit", "EXIT@1()"},
      {"exit()", "EXIT@1()"},
      {"inc(i, 2)", "INC@1(I@5,2)"},
      {"now := 5", "SET@1(NOW@1,5)"},
      {"x := now", "SET@1(X@1,NOW@6())"},
      {"x := -y", "SET@1(X@1,~@7(Y@7))"},
      {"x := not b", "SET@1(X@1,NOT@10(B@10))"},
      {"x := +y", "SET@1(X@1,Y@7)"},
      {"x := a - b - c", "SET@1(X@1,-@8(A@6,-@12(B@10,C@14)))"},
      {"x := a - b + c", "SET@1(X@1,-@8(A@6,+@12(B@10,C@14)))"},
      {"x := a / b * c", "SET@1(X@1,/@8(A@6,*@12(B@10,C@14)))"},
      {"x := a or b and c", "SET@1(X@1,OR@8(A@6,AND@13(B@11,C@17)))"},
      {"x := a + b * c = d", "SET@1(X@1,=@16(+@8(A@6,*@12(B@10,C@14)),D@18))"},
      {"x := (a > 1) and (b < 2)", "SET@1(X@1,AND@14(>@9(A@7,1),<@21(B@19,2)))"},
      {"x := a div b mod c xor d", "SET@1(X@1,XOR@20(DIV@8(A@6,MOD@14(B@12,C@18)),D@24))"},
      {"x := a <> b", "SET@1(X@1,<>@8(A@6,B@11))"},
      {"x := string + integer + float + boolean", "SET@1(X@1,30)"},
      {"x := true; y := false", "SET@1(X@1,True),SET@12(Y@12,False)"},
      {"x := 'a'#9'b'", "SET@1(X@1,'a\tb')"},
      {"x := 2.5", "SET@1(X@1,2.5f)"},
  };
  // Streaming the source text names the failing row, which the line number alone would not.
  for (const auto& [text, tree] : cases) EXPECT_EQ(Tree(text), tree) << text;
}

TEST_F(CompilerFixture, ConstantOperandsAreFoldedByARealCall) {
  // Folding follows the same grouping to the right: 10 - 4 - 3 becomes 10 - (4 - 3) = 9, and 12 /
  // 6 / 2 becomes 12 / (6 / 2) = 4. With a variable on one side only the constant part folds, so y
  // + 2 * 3 keeps its + with 6 as second argument. A const declaration leaves no node in the tree;
  // its value replaces the name where it is used.
  const std::pair<const char*, const char*> cases[] = {
      {"x := 10 - 4 - 3", "SET@1(X@1,9)"},
      {"x := 12 / 6 / 2", "SET@1(X@1,4f)"},
      {"x := 2 * 3 + 1", "SET@1(X@1,7)"},
      {"x := -(2 + 3)", "SET@1(X@1,-5)"},
      {"x := - -2", "SET@1(X@1,2)"},
      {"x := not (1 < 2)", "SET@1(X@1,False)"},
      {"x := 'a' + 'b'", "SET@1(X@1,'ab')"},
      {"x := y + 2 * 3", "SET@1(X@1,+@8(Y@6,6))"},
      {"const n = 5; x := n + 1", "SET@14(X@14,6)"},
      {"const n = 2 * 3; const m = n * n; x := m", "SET@35(X@35,36)"},
      {"const s = 'a'; x := s", "SET@16(X@16,'a')"},
      {"const; x := 1", "SET@8(X@8,1)"},
      {"const", ""},
  };
  for (const auto& [text, tree] : cases) EXPECT_EQ(Tree(text), tree) << text;
}

TEST_F(CompilerFixture, ConstantsAndVariablesShareOneScope) {
  // A constant is seen from its declaration on; a variable of the same name made earlier hides it.
  EXPECT_EQ(Tree("x := n; const n = 1; y := n"), "SET@1(X@1,N@6),SET@22(Y@22,N@27)");
  // An assignment to a constant compiles: SET gets the constant's value and fails when run.
  EXPECT_EQ(Tree("const n = 5; n := 6"), "SET@14(5,6)");
  // The items of the first text are gone, and the constant is the only one the second text makes.
  // This is an ASSERT because the next line reads element 0.
  ASSERT_EQ(script.DataItems().size(), 1u);
  EXPECT_EQ(script.DataItems()[0]->Name, "N");
}

TEST_F(CompilerFixture, SyntaxErrorsAndTheirPositions) {
  // The position is that of the token that did not fit. When the text has run out it is the start
  // of the last token, so "x := " reports 3, where ":=" begins. In the first row AND binds tighter
  // than the comparisons, giving a > (1 AND b), and the second comparison then stands where a ";"
  // is due. "CONST 5" complains about a ";" because CONST without a name is accepted. The last
  // rows give run-time errors while compiling, since folding and constant declarations evaluate
  // their expressions at once.
  const std::pair<const char*, const char*> cases[] = {
      {"x := a > 1 AND b < 2", "Syntaxerror: \";\" expected. [Position 18]"},
      {"x := 1 y := 2", "Syntaxerror: \";\" expected. [Position 8]"},
      {"BEGIN x := 1", "Syntaxerror: \";\" expected. [Position 12]"},
      {"BEGIN x := 1 y := 2 END", "Syntaxerror: \";\" expected. [Position 14]"},
      {"REPEAT x := 1", "Syntaxerror: \";\" expected. [Position 13]"},
      {"REPEAT x := 1 y UNTIL c", "Syntaxerror: \";\" expected. [Position 15]"},
      {"IF c x := 1", "Syntaxerror: THEN expected. [Position 6]"},
      {"IF c THEN ELSE x := 1", "Syntaxerror: Name expected [Position 11]"},
      {"IF c THEN ; ELSE x := 1", "Syntaxerror: Name expected [Position 13]"},
      {"FOR i = 1 TO 3 DO ;", "Syntaxerror: \":=\" expected. [Position 7]"},
      {"FOR i := 1 UPTO 3 DO ;", "Syntaxerror: TO expected. [Position 12]"},
      {"FOR i := 1 TO 3 ;", "Syntaxerror: DO expected. [Position 17]"},
      {"FOR 1 := 1 TO 3 DO ;", "Syntaxerror: Name expected [Position 5]"},
      {"WHILE c x", "Syntaxerror: DO expected. [Position 9]"},
      {"inc(i", "Syntaxerror: \")\" expected. [Position 5]"},
      {"x := (1 + 2", "Syntaxerror: \")\" expected. [Position 11]"},
      {"x := ", "Syntaxerror: Expression expected. [Position 3]"},
      {"x := )", "Syntaxerror: Expression expected. [Position 6]"},
      {"x := a[1", "Syntaxerror: Closing bracket \"]\" expected [Position 8]"},
      {"x := foo(1)", "Syntaxerror: Function FOO not found [Position 6]"},
      {"foo(1)", "Syntaxerror: Function FOO is not defined [Position 1]"},
      {"END", "Syntaxerror: Name expected [Position 1]"},
      {"5", "Syntaxerror: Name expected [Position 1]"},
      {"UNTIL", "Syntaxerror: Name expected [Position 1]"},
      {"1 := 2", "Syntaxerror: Variable expected. [Position 1]"},
      {"CONST n 5", "Syntaxerror: \"=\" expected [Position 9]"},
      {"CONST n =", "Syntaxerror: Name expected [Position 9]"},
      {"CONST 5", "Syntaxerror: \";\" expected. [Position 7]"},
      {"SCRIPT", "Syntaxerror: Name expected [Position 1]"},
      {"VAR", "Syntaxerror: Name expected [Position 1]"},
      {"x := SCRIPT", "Syntaxerror: Expression expected. [Position 6]"},
      {"x := OPEN", "Syntaxerror: Expression expected. [Position 6]"},
      {"x := :", "Syntaxerror: Expression expected. [Position 6]"},
      {"x := 1 ?", "Syntaxerror: Invalid character (\"?\", 63) [Position 8]"},
      {"x := 'a' * 2",
       "Runtimeerror: Function * expects type INTEGER/FLOAT instead of type STRING at argument 1 [Position "
       "10]"},
      {"const n = y", "Runtimeerror: Variable Y is not defined. [Position 11]"},
      {"x := 5 div 0", "Runtimeerror: Division by zero [Position 8]"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(CompileError(text), message) << text;
}

TEST_F(CompilerFixture, NestingIsBoundedAtEveryRecursion) {
  // Far beyond the limit, so that a recursion that forgot to count its depth would exhaust the
  // stack here. The lambdas below repeat the number as a literal and have to be changed along with
  // it.
  const int deep = 100000;
  const std::string texts[] = {
      "x := " + std::string(deep, '(') + "1" + std::string(deep, ')'),
      std::string(deep, ' ').replace(0, 0,
                                     [] {
                                       // Replacing zero characters at index 0 inserts the text in
                                       // front; the blanks behind it add no nesting.
                                       std::string t;
                                       for (int i = 0; i < 100000; ++i) t += "BEGIN ";
                                       return t;
                                     }()),
      [] {
        std::string t;
        for (int i = 0; i < 100000; ++i) t += "IF c THEN ";
        return t + "x := 1";
      }(),
      "x := " + std::string(deep, '-') + "y",
      "x := " + std::string(deep, '-') + "1",
      [] {
        std::string t = "x := ";
        for (int i = 0; i < 100000; ++i) t += "not ";
        return t + "b";
      }(),
      [] {
        std::string t = "x := ";
        for (int i = 0; i < 100000; ++i) t += "a[";
        return t + "1" + std::string(100000, ']');
      }(),
  };
  for (const std::string& text : texts) {
    const std::string message = CompileError(text);
    // Only the start of the message is compared, because the position depends on how long the
    // repeated piece is.
    EXPECT_NE(message.find("Syntaxerror: Text nested too deeply [Position "), std::string::npos)
        << message.substr(0, 80);
  }
  // Real scripts nest far less and compile, run and free as usual.
  script.SetText("x := " + std::string(200, '(') + "y" + std::string(200, ')') + "; y := 1");
  // The same script object has just failed on every text above, so this also shows that a failure
  // does not spoil the next compile.
  EXPECT_TRUE(script.Compile());
}

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Each kind of nesting, and a mixture, at the limit and one level beyond it.
TEST_F(CompilerFixture, TheLimitCountsLevelsOfNesting) {
  // Each function builds a text with exactly n levels of one construct. IF, WHILE and FOR need no
  // closing word, so their repeated heads suffice.
  const std::function<std::string(int)> nested[] = {
      [](int n) { return "x := " + Repeat("(", n) + "1" + Repeat(")", n); },
      [](int n) { return Repeat("BEGIN ", n) + "x := 1" + Repeat(" END", n); },
      [](int n) { return Repeat("IF c THEN ", n) + "x := 1"; },
      [](int n) { return Repeat("WHILE c DO ", n) + "x := 1"; },
      [](int n) { return Repeat("FOR i := 1 TO 2 DO ", n) + "x := 1"; },
      [](int n) { return Repeat("REPEAT ", n) + "x := 1" + Repeat(" UNTIL c", n); },
      [](int n) { return "x := " + Repeat("-", n) + "y"; },
      [](int n) { return "x := " + Repeat("not ", n) + "b"; },
      [](int n) { return "x := " + Repeat("a[", n) + "1" + Repeat("]", n); },
      [](int n) { return "x := " + Repeat("Int(", n) + "2.5" + Repeat(")", n); },
      [](int n) {
        // Statements and expressions must draw on one common count. The second share is n - blocks
        // rather than n / 2, so odd numbers add up too: n = 5 gives 2 blocks and 3 parentheses.
        const int blocks = n / 2;
        return Repeat("BEGIN ", blocks) + "x := " + Repeat("(", n - blocks) + "1" + Repeat(")", n - blocks) +
               Repeat(" END", blocks);
      },
  };
  for (const auto& text : nested) {
    const std::string deepest = text(TScriptCompiler::kMaxDepth);
    EXPECT_EQ(CompileError(deepest), "compiled") << deepest.substr(0, 40);
    // One level more must fail, which together with the check above pins the limit exactly instead
    // of merely showing that one exists.
    const std::string message = CompileError(text(TScriptCompiler::kMaxDepth + 1));
    EXPECT_NE(message.find("Syntaxerror: Text nested too deeply [Position "), std::string::npos) << message;
  }
}

// Runs `work` on a thread of its own with a stack of `bytes`, and waits for it.
void OnThreadWithStack(size_t bytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer pthread_create takes, so the
  // work travels through the void pointer. The const cast away for that trip is put back before
  // the call.
  const auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
  // Waiting here keeps `work`, and whatever it captured by reference, alive for as long as the
  // thread uses it.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// Compiling, running and freeing recurse once per level of nesting: the deepest text of each kind, each
// level run, fits in the 8 MiB a thread has by default, on the main thread and on another, also under the
// sanitizers (which take about three times the stack of the normal build).
TEST_F(CompilerFixture, DeepestAcceptedTreesRunAndFree) {
  const int n = TScriptCompiler::kMaxDepth;
  // Values that let every level run and every loop end. With c false the nested WHILE loops are
  // entered, and the innermost statement sets it, so each outer loop stops after one pass. The
  // array has one element holding 0, so a[a[a[0]]] reads index 0 at each step.
  const std::string defined = "c := FALSE; t := TRUE; y := 1; s := 'a'; SetArray(a, INTEGER, 1); a[0] := 0; ";
  // Loops pass once per level, since even two passes each would double the work with every level.
  // Parentheses make no node of their own, so those texts add operators at each level to deepen
  // the tree. Their operands are variables, because constants would be folded away and leave
  // nothing deep to run or free.
  const std::string texts[] = {
      Repeat("BEGIN ", n) + "x := 1" + Repeat(" END", n),
      defined + Repeat("IF t THEN ", n) + "x := 1",
      defined + Repeat("IF c THEN x := 1 ELSE ", n) + "x := 1",
      defined + Repeat("WHILE not c DO ", n) + "c := TRUE",
      Repeat("FOR i := 1 TO 1 DO ", n) + "x := 1",
      Repeat("REPEAT ", n) + "x := 1" + Repeat(" UNTIL TRUE", n),
      defined + "x := " + Repeat("(", n) + "y" + Repeat(" + y)", n),
      defined + "x := " + Repeat("(", n) + "s" + Repeat(" + s + s + s)", n),
      defined + "x := " + Repeat("y * y + y * (", n) + "y" + Repeat(")", n),
      defined + "x := " + Repeat("(", n) + "y" + Repeat(" * y + y * y + y)", n),
      defined + "x := " + Repeat("-", n) + "y",
      defined + "x := " + Repeat("not ", n) + "t",
      defined + "x := " + Repeat("a[", n) + "0" + Repeat("]", n),
      "x := " + Repeat("Int(", n) + "2.5" + Repeat(")", n),
      "x := " + Repeat("copy(", n) + "'abc'" + Repeat(", 1, 3)", n),
      defined + Repeat("IF (y + y + y) > 0 THEN ", n) + "x := 1",
  };
  for (const std::string& text : texts) {
    script.SetText(text);
    EXPECT_TRUE(script.Run()) << text.substr(0, 80);
    // The shift gives 8 * 1048576 = 8388608 bytes. The script is local to the thread's work, so
    // its tree is also freed on that stack. The function table is shared with the fixture's
    // script, but this thread is waiting meanwhile, so the two do not use it at once.
    OnThreadWithStack(size_t{8} << 20, [&] {
      TScript other;
      other.SetFunctions(&funcs);
      other.SetText(text);
      EXPECT_TRUE(other.Run()) << text.substr(0, 80);
    });
  }
}

TEST_F(CompilerFixture, AnyBytesGiveAnErrorOrATree) {
  // A cheap generator of texts from the language's own pieces and arbitrary bytes.
  const char* pieces[] = {"begin ", "end", "if ", "then ", "else ", "while ", "do ", "repeat ", "until ",
                          "for ",   ":=",  "to ", "(",     ")",     "[",      "]",   ",",       ";",
                          "x",      "y",   "1",   "'s'",   "+",     "-",      "*",   "<",       "not ",
                          "const ", "=",   "inc", "exit",  "\x01",  "\xff",   "{",   "#"};
  // A fixed seed makes every run try the same texts, so a failure can be repeated. The unsigned
  // arithmetic wraps modulo 2^32, which is well defined.
  uint32_t state = 12345;
  auto next = [&] { return state = state * 1664525u + 1013904223u; };
  for (int n = 0; n < 3000; ++n) {
    std::string text;
    // From 0 to 23 pieces, so empty text is among the inputs.
    const int length = next() % 24;
    for (int i = 0; i < length; ++i) text += pieces[next() % std::size(pieces)];
    script.SetText(text);
    // The texts are compiled but not run, so a loop that would never end cannot hang the test. A
    // script error is as good as a tree; an exception of another type or a crash fails.
    try {
      script.Compile();
    } catch (const EScriptError&) {
    }
  }
}

}  // namespace
}  // namespace halvane::test
