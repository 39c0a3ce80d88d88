/*
 * Checks the tokenizer by feeding it short script texts and comparing what comes out with tables
 * of expected tokens or of expected syntax errors. One helper drains a text into a list of tokens
 * and lets any exception through, so the good tables, the bad tables and the byte sweep share the
 * same path. The separator test changes a setting that outlives it and puts it back. The
 * Check/Accept test drives one tokenizer step by step instead, and there each expectation depends
 * on the calls before it.
 */
#include "script/ScriptTokenizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math/DecimalSeparator.h"
#include "script/ScriptExceptions.h"

namespace halvane::test {
namespace {

struct Tok {
  TTokenKind kind;
  // Left empty, it means two things: for a name the text is not compared, for every other kind the
  // token must carry no text. So {ttColon} also claims that a colon has an empty Text.
  std::string text = {};
  // The zero defaults here and in floatValue are compared as well, so a case that names only a
  // kind also claims that the token holds no leftover number.
  int32_t intValue = 0;
  double floatValue = 0;
  int position = 0;  // 0: not checked
};

// Reads until ReadToken has nothing more to give, copying each token into the list before the next
// read. A syntax error leaves through here and the tokens read before it are lost, so the error
// tests can look only at the exception.
std::vector<TToken> ReadAll(const std::string& text) {
  TTokenizer tokenizer(text);
  std::vector<TToken> tokens;
  while (auto token = tokenizer.ReadToken()) tokens.push_back(*token);
  return tokens;
}

struct TokenCase {
  std::string text;
  std::vector<Tok> expected;
};

TEST(ScriptTokenizer, TextsGiveTheirTokens) {
  // Positions count from 1: in "x:=1" they are 1, 2 and 4. A string constant built from several
  // pieces reports where its last piece starts, so "#65#66" gives 4 and 'ab'#13#10'cd' gives 11.
  // Hexadecimal constants fill all 32 bits, which makes $FFFFFFFF equal to -1, while the decimal
  // form ends at 2147483647. A float such as 1e400, too big for a double, becomes infinity rather
  // than an error; 1e5000 is refused in the error table.
  const TokenCase cases[] = {
      {"", {}},
      {"  \t\r\n { comment } // line\r", {}},
      {"x:=1", {{ttName, "X", 0, 0, 1}, {ttAssign, "", 0, 0, 2}, {ttIntConst, "", 1, 0, 4}}},
      {"x : = 1", {{ttName, "X"}, {ttColon}, {ttEqual}, {ttIntConst, "", 1}}},
      {"abc {c}", {{ttName, "ABC"}}},
      {"1.", {{ttFloatConst, "", 0, 1.0}}},
      {"1.5e-3", {{ttFloatConst, "", 0, 0.0015}}},
      {"2.5E+2 7e1", {{ttFloatConst, "", 0, 250}, {ttFloatConst, "", 0, 70}}},
      {"$FFFFFFFF", {{ttIntConst, "", -1}}},
      {"$00000000ff", {{ttIntConst, "", 255}}},
      {"2147483647", {{ttIntConst, "", 2147483647}}},
      {"007", {{ttIntConst, "", 7}}},
      {"1e400", {{ttFloatConst, "", 0, INFINITY}}},
      {"1e-5000", {{ttFloatConst, "", 0, 0}}},
      // Exponents at and past the 64-bit range: the value is zero however far below the range it lies.
      {"0.0000001e-9223372036854775807", {{ttFloatConst, "", 0, 0}}},
      {"1e-9223372036854775808", {{ttFloatConst, "", 0, 0}}},
      {"123e-99999999999999999999999999", {{ttFloatConst, "", 0, 0}}},
      {"0e99999999999999999999999999", {{ttFloatConst, "", 0, 0}}},
      {"#65#66", {{ttStringConst, "AB", 0, 0, 4}}},
      {"#$41#$7a", {{ttStringConst, "Az"}}},
      {"'it''s'", {{ttStringConst, "it's"}}},
      {"''", {{ttStringConst, ""}}},
      {"'ab'#13#10'cd'", {{ttStringConst, "ab\r\ncd", 0, 0, 11}}},
      {"'a' 'b'", {{ttStringConst, "a", 0, 0, 1}, {ttStringConst, "b", 0, 0, 5}}},
      {"'line\nfeed'", {{ttStringConst, "line\nfeed"}}},
      {"'\x80\xff\x01'", {{ttStringConst, "\x80\xff\x01"}}},
      {"// note\nx := 1\ny", {}},  // with LF-only line ends the comment runs to the end
      {"a//c\rb", {{ttName, "A"}, {ttName, "B", 0, 0, 6}}},
      {"a/b", {{ttName, "A"}, {ttSlash}, {ttName, "B"}}},
      {"{ unclosed x := 1", {}},
      {"begin Begin BEGIN", {{ttBegin}, {ttBegin}, {ttBegin}}},
      {"Begin1 _x", {{ttName, "BEGIN1"}, {ttName, "_X"}}},
      {"-5", {{ttMinus, "", 0, 0, 1}, {ttIntConst, "", 5, 0, 2}}},
      {"<<=<>>=>", {{ttLess}, {ttLessEqual}, {ttNotEqual}, {ttGreaterEqual}, {ttGreater}}},
      {"a<b>c", {{ttName}, {ttLess}, {ttName}, {ttGreater}, {ttName}}},
      {"( ) [ ] , ; * + =",
       {{ttLParen},
        {ttRParen},
        {ttLBracket},
        {ttRBracket},
        {ttComma},
        {ttSemicolon},
        {ttStar},
        {ttPlus},
        {ttEqual}}},
      {"script const end if then else while repeat until for to downto do true false and or xor div mod not",
       {{ttScript}, {ttConst}, {ttEnd}, {ttIf},  {ttThen},   {ttElse}, {ttWhile},
        {ttRepeat}, {ttUntil}, {ttFor}, {ttTo},  {ttDownTo}, {ttDo},   {ttTrue},
        {ttFalse},  {ttAnd},   {ttOr},  {ttXor}, {ttDiv},    {ttMod},  {ttNot}}},
      {"var func open integer float string boolean add mult array void all",
       {{ttVar},
        {ttFunc},
        {ttOpen},
        {ttInteger},
        {ttFloat},
        {ttString},
        {ttBoolean},
        {ttAdd},
        {ttMult},
        {ttArray},
        {ttVoid},
        {ttAll}}},
      {"a[1]:=x", {{ttName}, {ttLBracket}, {ttIntConst, "", 1}, {ttRBracket}, {ttAssign}, {ttName}}},
  };
  for (const TokenCase& c : cases) {
    const std::vector<TToken> tokens = ReadAll(c.text);
    // Has to stop the test on a mismatch, because the loop below uses one index for both lists and
    // would run past the shorter one.
    ASSERT_EQ(tokens.size(), c.expected.size()) << c.text;
    for (size_t i = 0; i < tokens.size(); ++i) {
      const Tok& e = c.expected[i];
      EXPECT_EQ(tokens[i].Kind, e.kind) << c.text << " token " << i;
      // A name's text is checked where the case gives one; every other kind has its text exactly.
      if (e.kind != ttName || !e.text.empty()) {
        EXPECT_EQ(tokens[i].Text, e.text) << c.text;
      }
      EXPECT_EQ(tokens[i].IntValue, e.intValue) << c.text;
      // Exact equality is intended: the expected values are literals of the same numbers, and
      // infinity compares equal to itself.
      EXPECT_EQ(tokens[i].FloatValue, e.floatValue) << c.text;
      if (e.position) {
        EXPECT_EQ(tokens[i].Position, e.position) << c.text << " token " << i;
      }
    }
  }
}

struct ErrorCase {
  // A std::string rather than a char pointer, so that a case can hold a NUL byte in the middle of
  // its text.
  std::string text;
  std::string message;
  // Repeats the number in the message on purpose: where what() is cut short at a NUL, this is the
  // only check of the position.
  int position;
};

TEST(ScriptTokenizer, BadTextsGiveSyntaxErrors) {
  // A bad character is reported at its own place, but a number out of range is reported just
  // behind its last digit, where its end was seen: the ten digits of 2147483648 give position 11.
  // The end of the text reads as a carriage return, so "$" alone complains about character 13 at
  // position 2.
  const ErrorCase cases[] = {
      {"a.b", "Syntaxerror: Invalid character (\".\", 46) [Position 2]", 2},
      {"abc{c}", "Syntaxerror: Invalid character (\"{\", 123) [Position 4]", 4},
      {"x ?", "Syntaxerror: Invalid character (\"?\", 63) [Position 3]", 3},
      {"1e ", "Syntaxerror: Number or minus expected (\" \", 32) [Position 3]", 3},
      {"1e+x", "Syntaxerror: Number expected (\"x\", 120) [Position 4]", 4},
      {"1e5x", "Syntaxerror: Number expected (\"x\", 120) [Position 4]", 4},
      {"1..2", "Syntaxerror: Number or exponent expected (\".\", 46) [Position 3]", 3},
      {"12a", "Syntaxerror: Number, point or exponent expected (\"a\", 97) [Position 3]", 3},
      {"2147483648", "Syntaxerror: Invalid integer constant \"2147483648\" [Position 11]", 11},
      {"99999999999999999999 ",
       "Syntaxerror: Invalid integer constant \"99999999999999999999\" [Position 21]", 21},
      {"$100000000", "Syntaxerror: Invalid hexadezimal constant \"$100000000\" [Position 11]", 11},
      {"$", "Syntaxerror: Hexadecimal digit expected (\"\r\", 13) [Position 2]", 2},
      {"$1g", "Syntaxerror: Hexadecimal digit expected (\"g\", 103) [Position 3]", 3},
      {"1e5000", "Syntaxerror: Invalid floating point constant \"1e5000\" [Position 7]", 7},
      {"299e9223372036854775807",
       "Syntaxerror: Invalid floating point constant \"299e9223372036854775807\" [Position 24]", 24},
      {"0.5e+99999999999999999999999",
       "Syntaxerror: Invalid floating point constant \"0.5e+99999999999999999999999\" [Position 29]", 29},
      {"#256", "Syntaxerror: Invalid char constant \"256\" [Position 5]", 5},
      {"#$100", "Syntaxerror: Invalid char constant \"$100\" [Position 6]", 6},
      {"#x", "Syntaxerror: Number expected (\"x\", 120) [Position 2]", 2},
      {"#$", "Syntaxerror: Hexadecimal digit expected (\"\r\", 13) [Position 3]", 3},
      {"#65x", "Syntaxerror: Invalid character (\"x\", 120) [Position 4]", 4},
      {"'ab", "Syntaxerror: End of string constant not found (end of line) (\"\r\", 13) [Position 4]", 4},
      {"'ab\rcd'", "Syntaxerror: End of string constant not found (end of line) (\"\r\", 13) [Position 4]",
       4},
      {"'a'b", "Syntaxerror: Invalid character (\"b\", 98) [Position 4]", 4},
      {":.", "Syntaxerror: \"=\" expected (\".\", 46) [Position 2]", 2},
      {">.", "Syntaxerror: \"=\" expected (\".\", 46) [Position 2]", 2},
      {"<.", "Syntaxerror: \">\" or \"=\" expected (\".\", 46) [Position 2]", 2},
      {"x\f", "Syntaxerror: Invalid character (\"\f\", 12) [Position 2]", 2},
      // what() ends at the NUL the detail holds
      {std::string("a\0b", 3), "Syntaxerror: Invalid character (\"", 2},
      {"\xe9t\xe9", "Syntaxerror: Invalid character (\"\xe9\", 233) [Position 1]", 1},
  };
  for (const ErrorCase& c : cases) {
    try {
      ReadAll(c.text);
      // Reached only when the whole text was read without an exception.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const ESyntaxError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
      EXPECT_EQ(e.Position(), c.position) << c.text;
    }
  }
}

TEST(ScriptTokenizer, FloatConstantsIgnoreTheDecimalSeparator) {
  const char saved = DecimalSeparator();
  SetDecimalSeparator(',');
  const std::vector<TToken> tokens = ReadAll("0.1 1,5");
  // Must come before the restore below, since it shows that reading a float left the setting as it
  // was.
  EXPECT_EQ(DecimalSeparator(), ',');
  // Restored before the ASSERT, which would return from the test on failure and leave the comma in
  // force for later tests.
  SetDecimalSeparator(saved);
  // The comma splits "1,5" into an integer, a comma and another integer, which with 0.1 makes four
  // tokens.
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[0].FloatValue, 0.1);  // the nearest double, by way of extended precision
  EXPECT_EQ(tokens[1].Kind, ttIntConst);
  EXPECT_EQ(tokens[2].Kind, ttComma);
}

TEST(ScriptTokenizer, CheckAcceptPeekAndError) {
  TTokenizer t("a := b;");
  // No token has been examined yet, hence -1.
  EXPECT_EQ(t.LastPosition(), -1);
  EXPECT_TRUE(t.Check(ttName));
  EXPECT_TRUE(t.Check(ttName));  // Check consumes nothing
  EXPECT_EQ(t.Current()->Text, "A");
  EXPECT_TRUE(t.PeekNext(ttAssign));
  EXPECT_EQ(t.Current()->Text, "A");  // PeekNext leaves the current token
  EXPECT_TRUE(t.Accept(ttName));
  // Accepting a token uses it up without loading the next one; that happens at the next Check or
  // Accept.
  EXPECT_EQ(t.Current(), nullptr);
  // Fails on ":=", which stays current, so the Accept after it still finds it.
  EXPECT_FALSE(t.Accept(ttName));
  EXPECT_TRUE(t.Accept(ttAssign));
  EXPECT_EQ(t.LastPosition(), 3);
  EXPECT_TRUE(t.Accept(ttName));
  EXPECT_TRUE(t.Check(ttSemicolon));
  try {
    // The position comes from the semicolon that the Check above examined, the seventh character.
    t.Error("\";\" expected.");
    ADD_FAILURE();
  } catch (const ESyntaxError& e) {
    EXPECT_STREQ(e.what(), "Syntaxerror: \";\" expected. [Position 7]");
  }
  // Raising the error did not consume the semicolon.
  EXPECT_TRUE(t.Accept(ttSemicolon));
  EXPECT_FALSE(t.HasToken());
  EXPECT_FALSE(t.Check(ttSemicolon));
  EXPECT_EQ(t.LastPosition(), 7);  // the last token examined
}

TEST(ScriptTokenizer, EveryByteGivesTokensOrASyntaxError) {
  // Each byte alone, after a name and inside a string: never a crash or a read past the text.
  for (int c = 0; c < 256; ++c) {
    // Built by count and character, so byte 0 also gives a string of length one.
    const std::string byte(1, static_cast<char>(c));
    // The last three prefixes put the byte inside an unfinished character code, exponent and
    // hexadecimal number, where the tokenizer expects particular characters.
    for (const std::string& text : {byte, "x" + byte, "'" + byte, "#1" + byte, "1e" + byte, "$" + byte}) {
      try {
        ReadAll(text);
      } catch (const ESyntaxError& e) {
        EXPECT_GE(e.Position(), 1);
        // One past the length is allowed, because an error may be found at the end of the text:
        // "$" has length 1 and fails at position 2.
        EXPECT_LE(e.Position(), static_cast<int>(text.size()) + 1);
      }
    }
  }
}

}  // namespace
}  // namespace halvane::test
