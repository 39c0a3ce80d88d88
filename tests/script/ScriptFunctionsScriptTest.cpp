// The built-ins as a script writer meets them: script texts run through
// TScript with a Print command, compared with their output or error message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math/DecimalSeparator.h"
#include "script/Script.h"
#include "script/ScriptFormat.h"
#include "tests/script/FakeScriptHost.h"
#include "tests/script/ScriptTestFunctions.h"

namespace halvane::test {

namespace {

// Print's text of a value: a number's, True or False, the String itself, "(void)" for anything else.
void AppendValue(std::string& output, const Variant& value) {
  switch (TypeOfValue(value)) {
    case INTEGER:
      output += IntToStr(value.AsInteger());
      break;
    case FLOAT:
      // A Float without a fraction prints without a decimal point, so 2 * 0.5 appears as 1.
      output += FloatToStr(value.AsFloat());
      break;
    case BOOLEAN:
      output += value.AsBoolean() ? "True" : "False";
      break;
    case STRING:
      output += value.AsString();
      break;
    default:
      output += "(void)";
      break;
  }
}

struct ScriptCase {
  const char* text;
  const char* expected;  // the printed lines, or the error message
};

class ScriptFunctionsScriptTest : public ::testing::Test {
 protected:
  ScriptFunctionsScriptTest() {
    // Print writes into the fixture's own string, so Run can read there what the script printed.
    // The script gets the address of funcs, which must therefore stay alive as long as the script
    // runs.
    funcs.Add(std::make_unique<TPrintFunc>(output, AppendValue));
    script.SetFunctions(&funcs);
  }

  // The output, or the message of the error that ended the run.
  std::string Run(const std::string& text) {
    // The same script and output serve each case of a table, so what the previous text printed has
    // to go first.
    output.clear();
    script.SetText(text);
    try {
      script.Run();
    } catch (const std::exception& error) {
      // Whatever was printed before the error is dropped, so a case that fails compares its
      // message alone.
      return error.what();
    }
    return output;
  }

  void RunTable(std::initializer_list<ScriptCase> cases) {
    for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.text), c.expected) << c.text;
  }

  // Members are built in this order and destroyed in reverse: the host is there before the
  // functions and the script are made, and the functions outlive the script that points to them.
  FakeScriptHost host;
  TFuncs funcs;
  TScript script;
  std::string output;
};

}  // namespace

// Integer +, - and * wrap around at 32 bits: 2147483647 * 2 is 4294967294, which comes out as -2.
// The operator / works in Floats, so dividing by zero gives INF or NAN, while div and mod raise an
// error. Dividing -2147483648 by -1 has no 32-bit result and is an error too, not a wrapped value.
TEST_F(ScriptFunctionsScriptTest, Arithmetic) {
  RunTable({
      {"Print(2147483647 + 1)", "-2147483648\n"},
      {"i := 2147483647; Print(i + 1, ' ', i * 2, ' ', -i - 2)", "-2147483648 -2 2147483647\n"},
      {"Print(-(-2147483647 - 1))", "-2147483648\n"},
      {"Print(7 / 2, ' ', 7 div 2, ' ', -7 mod 2, ' ', 6 / 3)", "3.5 3 -1 2\n"},
      {"Print(1 / 0, ' ', -1 / 0, ' ', 0 / 0)", "INF -INF NAN\n"},
      {"x := 0; Print(1 / x)", "INF\n"},
      {"Print(1.5 + 1, ' ', 1 - 0.25, ' ', 2 * 0.5)", "2.5 0.75 1\n"},
      {"Print(1e308 * 10)", "INF\n"},
      {"Print('ab' + 'cd')", "abcd\n"},
      {"Print(10 - 4 - 3, ' ', 12 / 6 / 2)", "9 4\n"},
      {"Print(5 div 0)", "Runtimeerror: Division by zero [Position 9]"},
      {"x := 0; Print(5 mod x)", "Runtimeerror: Division by zero [Position 17]"},
      {"x := -2147483647 - 1; Print(x div -1)", "Runtimeerror: Integer overflow [Position 31]"},
      {"Print('a' * 2)",
       "Runtimeerror: Function * expects type INTEGER/FLOAT instead of type STRING at argument 1 [Position "
       "11]"},
  });
}

// The step is 1 if none is given: 1 + 1 + 10 - 2 - 1 = 9. Unlike +, inc does not wrap: past
// 2147483647 the sum becomes a Float, which the Integer variable then refuses. A Float step on an
// Integer variable fails for the same reason.
TEST_F(ScriptFunctionsScriptTest, IncAndDec) {
  RunTable({
      {"i := 1; inc(i); inc(i, 10); dec(i, 2); dec(i); Print(i)", "9\n"},
      {"f := 0.5; inc(f); inc(f, 0.25); dec(f, 2); Print(f)", "-0.25\n"},
      {"i := 2147483647; inc(i)",
       "Runtimeerror: Variable I expects type INTEGER instead of type FLOAT. [Position 18]"},
      {"i := 1; inc(i, 0.5)",
       "Runtimeerror: Variable I expects type INTEGER instead of type FLOAT. [Position 9]"},
  });
}

// Round sends ties to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while Trunc and Int cut
// towards zero and Frac keeps the sign. A value too large for the result gives 0 from Round but an
// error from Trunc. Round takes no Integer, not even one that would need no rounding.
TEST_F(ScriptFunctionsScriptTest, Rounding) {
  RunTable({
      {"Print(Round(2.5), ' ', Round(3.5), ' ', Round(-2.5), ' ', Round(-3.5))", "2 4 -2 -4\n"},
      {"Print(Trunc(-3.7), ' ', Trunc(3.7), ' ', Int(-2.5), ' ', Frac(-2.5))", "-3 3 -2 -0.5\n"},
      {"Print(Round(1e300), ' ', Round(1 / 0))", "0 0\n"},
      {"Print(Trunc(1e300))", "Runtimeerror: Invalid floating point operation [Position 7]"},
      {"Print(Round(5))",
       "Runtimeerror: Function ROUND expects type FLOAT instead of type INTEGER at argument 1 [Position 7]"},
  });
}

// Strings compare by character code, with case: 'B' is 66 and 'a' is 97, so 'B' comes first.
// Integers and Floats can be compared with each other, but a String and a number fit none of the
// patterns. The messages break their lines with "\n\r", in that order, and the comparison is
// exact.
TEST_F(ScriptFunctionsScriptTest, ComparisonsAndLogic) {
  RunTable({
      {"Print('abc' < 'abd', 'ab' < 'abc', 'B' < 'a', TRUE > FALSE)", "TrueTrueTrueTrue\n"},
      {"Print(1 = 1.0, 2 <> 2, 3 >= 3, 3 <= 2.5)", "TrueFalseTrueFalse\n"},
      {"Print(NOT TRUE, TRUE AND FALSE, TRUE OR FALSE, TRUE XOR TRUE)", "FalseFalseTrueFalse\n"},
      {"Print('1' = 1)",
       "Runtimeerror: The arguments don't fit to a parameter pattern:\n\rArguments: (STRING, INTEGER)\n\r"
       "Parameter patterns:\n\r(INTEGER/FLOAT, INTEGER/FLOAT)\n\r(STRING, STRING)\n\r(BOOLEAN, BOOLEAN)\n\r"
       "Function: = [Position 11]"},
      // No short cut: the element is read although i >= n.
      {"SetArray(a, INTEGER, 2); i := 5; n := 2; IF (i < n) AND (a[i] > 0) THEN Print('no')",
       "Runtimeerror: Array index (5) out of bounds (dimension 1 has bounds [0..1]) [Position 58]"},
  });
}

// Positions in a String count from 1. A start of 0 is taken as 1, and a start past the end gives
// an empty text; a count that is too long stops at the end, so delete(s, 2, 10) leaves 'h'. An
// empty search text is not found and gives 0. StrToInt skips leading blanks and reads $ and 0x as
// hexadecimal: -12 + 16 + 16 = 20.
TEST_F(ScriptFunctionsScriptTest, Strings) {
  RunTable({
      {"Print(copy('hello', 2, 3), '|', copy('hello', 0, 2), '|', copy('hello', 9, 2), '|')", "ell|he||\n"},
      {"Print(pos('l', 'hello'), pos('', 'hello'), pos('z', 'hello'))", "300\n"},
      {"s := 'hello'; delete(s, 2, 10); Print(s); insert('XY', s, 1); Print(s)", "h\nXYh\n"},
      {"Print(length(''), length('abc'))", "03\n"},
      {"Print(StrToInt('  -12') + StrToInt('$10') + StrToInt('0x10'), IntToStr(-5) + '!')", "20-5!\n"},
      {"Print(StrToInt('1 2'))", "Runtimeerror: '1 2' is not a valid integer value [Position 7]"},
      {"s := 'x'; delete(s, 1)",
       "Runtimeerror: Not enough arguments for function DELETE (2 instead of 3). [Position 11]"},
  });
}

// A specifier without an argument ends the result there and keeps the text before it, but a
// pattern without arguments gives an empty text even if it has no specifiers. An argument of the
// wrong type and an excessive width are errors that quote the specifier.
TEST_F(ScriptFunctionsScriptTest, Format) {
  RunTable({
      {"Print(format('a=%d b=%s!', 5, 'x'))", "a=5 b=x!\n"},
      {"Print('[', format('%d and %d', 1), ']')", "[1 and ]\n"},
      {"Print('[', format('abc'), ']')", "[]\n"},
      {"Print(format('%e', 1234.5))", "1.23450000000000E+003\n"},
      {"Print(format('%x|%5.1f|%-4d|%g|%n|%m', 255, 2.25, 7, 0.5, 1234567.5, -3.5))",
       "FF|  2.3|7   |0.5|1,234,567.50|($3.50)\n"},
      {"Print(format('%d', 'x'))",
       "Runtimeerror: Format '%d' invalid or incompatible with argument [Position 7]"},
      {"Print(format('%99999999d', 1))",
       "Runtimeerror: Format '%99999999d' invalid or incompatible with argument [Position 7]"},
  });
}

TEST_F(ScriptFunctionsScriptTest, FormatUsesTheProcessWideDecimalSeparator) {
  SetDecimalSeparator(',');
  const std::string text = Run("Print(format('%.2f', 1.5), ' ', 2.5)");
  // The separator belongs to the whole process, so it is put back before the check and later tests
  // see the point again. Run turns script errors into text, so a failing script does not skip this
  // line. Print's own number text follows the separator as well, hence 2,5.
  SetDecimalSeparator('.');
  EXPECT_EQ(text, "1,50 2,5\n");
}

// The whole part of a date counts days and the fraction is the time of day, so .5 is noon; day 0
// is 30 December 1899, a Saturday. Day 45000 is 15 March 2023, a lower limit that holds for a
// clock set later than that.
TEST_F(ScriptFunctionsScriptTest, DatesAndCopyright) {
  RunTable({
      {"Print(formatdatetime('yyyy-mm-dd hh:nn', 45356.5))", "2024-03-05 12:00\n"},
      {"Print(formatdatetime('dddd, mmmm d', 0.0))", "Saturday, December 30\n"},
      {"t := now; Print(t > 45000, Type(t))", "True40\n"},
      {"Print(length(copyright) > 0)", "True\n"},
      {"Print(formatdatetime('c', 1e300))", "Runtimeerror: Invalid argument to date decode [Position 7]"},
  });
}

// For an array of several dimensions, length gives the size of the first. Type gives an element
// the same code as its whole array, and accepts a name without a value. The short form SetArray(a,
// 5) resizes to five elements and keeps the old ones. Once a variable is an array, the creating
// form with a type no longer fits it, even if type and size are the same.
TEST_F(ScriptFunctionsScriptTest, ArraysAndTypes) {
  RunTable({
      {"SetArray(a, INTEGER, 3, 4); Print(length(a), ' ', Type(a), ' ', Type(a[0, 0]))", "3 100 100\n"},
      {"x := 1.5; b := TRUE; s := ''; Print(Type(x), Type(b), Type(s), Type(never))", "40344833\n"},
      {"SetArray(a, STRING, 2); a[1] := 'xy'; SetArray(a, 5); a[4] := 'z'; Print(length(a), a[1], a[4])",
       "5xyz\n"},
      {"SetArray(a, INTEGER, 2); SetArray(a, INTEGER, 2)",
       "Runtimeerror: The arguments don't fit to a parameter pattern:\n\rArguments: (ARRAY VAR INTEGER, "
       "INTEGER, "
       "INTEGER)\n\rParameter patterns:\n\r(VAR VOID, INTEGER, INTEGER, INTEGER OPEN)\n\r(ARRAY VAR "
       "INTEGER/FLOAT/STRING/BOOLEAN, INTEGER)\n\rFunction: SETARRAY [Position 26]"},
      {"SetArray(a, 3, 2)",
       "Runtimeerror: Bad array type! (VOID/BOOLEAN) Only basic types allowed. [Position 1]"},
      {"SetArray(a, FLOAT, -1)", "Runtimeerror: Error creating variant array [Position 1]"},
  });
}

// The patterns let an array through where its elements' type fits (an array of Floats is a FLOAT argument),
// but an operator works on single values only: "Invalid variant operation" at the operator, for every kind of
// operand node, where converting an array for a function or a condition is "Invalid variant type conversion".
TEST_F(ScriptFunctionsScriptTest, OperatorsRefuseArrays) {
  const std::string arrays =
      "SetArray(fa, FLOAT, 3); SetArray(ia, INTEGER, 2); SetArray(ba, BOOLEAN, 2); SetArray(sa, STRING, 2); ";
  const struct {
    const char* text;
    // The text is searched for in the case itself, so it must first occur where the error is
    // expected: "+ i)" passes over the valid fa[0] + i, which a comma follows, and finds the
    // second sum.
    const char* at;  // the call that fails
    const char* message;
  } cases[] = {
      {"Print(fa + 1)", "+", SInvalidOperation},
      {"Print(1 - fa)", "-", SInvalidOperation},
      {"Print(fa * fa)", "*", SInvalidOperation},
      {"Print(fa / 2)", "/", SInvalidOperation},
      {"Print(ia div 2)", "div", SInvalidOperation},
      {"Print(7 mod ia)", "mod", SInvalidOperation},
      {"Print(-fa)", ")", SInvalidOperation},  // a unary operator stands at the token after its operand
      {"Print('a' + sa)", "+", SInvalidOperation},
      {"Print(fa < 1)", "<", SInvalidOperation},
      {"Print(ia = ia)", "=", SInvalidOperation},
      {"Print(sa >= 'a')", ">=", SInvalidOperation},
      {"Print(NOT ba)", ")", SInvalidOperation},
      {"Print(ba AND TRUE)", "AND", SInvalidOperation},
      {"Print(FALSE XOR ba)", "XOR", SInvalidOperation},
      {"inc(fa)", "inc", SInvalidOperation},
      {"x := 1; dec(x, ia)", "dec", SInvalidOperation},
      {"FOR i := 1 TO 3 DO Print(fa[0] + i, fa + i)", "+ i)", SInvalidOperation},
      {"Print(Round(fa))", "Round", SInvalidConversion},
      {"IF ba THEN x := 1", "1", SInvalidConversion},  // an IF at the last token it read
  };
  for (const auto& c : cases) {
    const std::string text = arrays + c.text;
    // The search starts behind the SetArray calls, which contain texts such as ")" and "1"
    // themselves. find counts from 0 and script positions from 1, hence the + 1.
    const std::string expected = "Runtimeerror: " + std::string(c.message) + " [Position " +
                                 std::to_string(text.find(c.at, arrays.size()) + 1) + "]";
    EXPECT_EQ(Run(text), expected) << c.text;
  }
}

// After a full FOR the counter stands one step past the limit, 4 or 0 here; a loop that isn't
// entered leaves it at the start value, and break leaves it where it was. Skipping 3 and breaking
// at 6 adds 1 + 2 + 4 + 5 = 12. An exit ends the whole script, not just the loop, and an array
// element can serve as counter.
TEST_F(ScriptFunctionsScriptTest, Loops) {
  RunTable({
      {"FOR i := 1 TO 3 DO Print(i); Print('after ', i)", "1\n2\n3\nafter 4\n"},
      {"FOR i := 3 TO 1 DO Print(i); Print('after ', i)", "after 3\n"},
      {"FOR i := 3 DOWNTO 1 DO Print(i); Print('after ', i)", "3\n2\n1\nafter 0\n"},
      {"s := 0; FOR i := 1 TO 10 DO BEGIN IF i = 3 THEN continue; IF i = 6 THEN break; s := s + i END; "
       "Print(s, ' ', i)",
       "12 6\n"},
      {"stop := FALSE; n := 0; WHILE NOT stop DO BEGIN stop := TRUE; inc(n) END; Print(n)", "1\n"},
      {"i := 0; REPEAT inc(i) UNTIL i >= 4; Print(i)", "4\n"},
      {"i := 0; REPEAT inc(i); IF i = 2 THEN break UNTIL FALSE; Print(i)", "2\n"},
      {"i := 0; WHILE i < 3 DO i := i + 1; Print(i)", "3\n"},
      {"FOR i := 1 TO 3 DO BEGIN IF i = 2 THEN exit; Print(i) END; Print('not reached')", "1\n"},
      {"SetArray(a, INTEGER, 2); FOR a[1] := 5 TO 6 DO Print(a[1]); Print(a[1])", "5\n6\n7\n"},
      {"IF 1 > 2 THEN Print('then') ELSE Print('else'); IF TRUE THEN ; IF FALSE THEN Print('no') ELSE ;",
       "else\n"},
      {"WHILE 1 DO ;",
       "Runtimeerror: The arguments don't fit to a parameter pattern:\n\rArguments: (INTEGER)\n\rParameter "
       "patterns:\n\r(FUNC BOOLEAN, FUNC VOID/INTEGER/FLOAT/STRING/BOOLEAN OPEN)\n\r(BOOLEAN, FUNC "
       "VOID/INTEGER/FLOAT/STRING/BOOLEAN OPEN)\n\rFunction: WHILE [Position 1]"},
      {"n := 0; FOR i := 1 TO 3 DO x := 1 div n", "Runtimeerror: Division by zero [Position 35]"},
  });
}

TEST_F(ScriptFunctionsScriptTest, ConstantConditionIsReadOnce) {
  // WHILE b DO b := false never ends; it stops when the application terminates, at the body's next call.
  int rounds = 0;
  // The callback gives the loop a hundred polls before it ends the application, which shows that b
  // := FALSE did not stop it. A condition with an operator, such as NOT stop in the test above, is
  // worked out again each round.
  host.onProcess = [&] {
    if (++rounds == 100) host.terminated = true;
  };
  // Position 31 is the BEGIN of the loop's body, the call at which the stop is noticed.
  EXPECT_EQ(Run("b := TRUE; n := 0; WHILE b DO BEGIN b := FALSE; inc(n) END"),
            "Runtimeerror: Script stopped. [Position 31]");
  EXPECT_GE(rounds, 100);
}

// With nothing in the body to notice the end of the application, the loop has to poll the host
// itself, and the error then stands at the loop's first word.
TEST_F(ScriptFunctionsScriptTest, LoopsWithoutCallsStopWhenTheApplicationTerminates) {
  const ScriptCase cases[] = {
      {"WHILE TRUE DO ;", "Runtimeerror: Script stopped. [Position 1]"},
      {"REPEAT UNTIL FALSE", "Runtimeerror: Script stopped. [Position 1]"},
      {"FOR i := 1 TO 2147483647 DO ;", "Runtimeerror: Script stopped. [Position 1]"},
      // An empty block is a call of its own, where the stop lands.
      {"BEGIN WHILE TRUE DO BEGIN END END", "Runtimeerror: Script stopped. [Position 21]"},
  };
  for (const ScriptCase& c : cases) {
    int rounds = 0;
    // The previous case left the flag set, and the next script would stop at once without this
    // reset. The callback is set anew too, since it counts in this round's own variable.
    host.terminated = false;
    host.onProcess = [&] {
      if (++rounds == 1000) host.terminated = true;
    };
    EXPECT_EQ(Run(c.text), c.expected) << c.text;
    // At least 1000, not exactly: the host may be polled again between setting the flag and the
    // end of the run.
    EXPECT_GE(rounds, 1000) << c.text;
  }
}

}  // namespace halvane::test
