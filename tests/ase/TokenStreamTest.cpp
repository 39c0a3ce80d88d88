// The token stream: cutting, brace depth, the end of the text, quoted values
// and number conversion with the decimal-separator rule.
#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <vector>

#include "ase/TokenStream.h"
#include "math/DecimalSeparator.h"
#include "tests/ase/ASETestText.h"
#include "tests/support/GLTestContext.h"

namespace halvane::test {
namespace {

// These tests feed short texts to the token stream and to the converters built on it. Cut drains a
// stream and pairs each token with the depth after it, and Joined flattens that into one string,
// so a mismatch shows the whole sequence. ReadQuoted takes tokens from a stream and must stop
// right after the closing quote, whereas StripQuotes, ReadInteger and ReadReal work on a single
// token. ReadReal also depends on a decimal separator shared by the whole run: the first number
// decides it, so the order of calls within those tests matters.
struct TTokenAndDepth {
  std::string token;
  int depth;
};

// An empty token marks the end, so it is not recorded. Depth is read after the token is taken: an
// opening brace shows the depth inside it, a closing brace the depth outside. Tokens are copied
// because the stream is local.
std::vector<TTokenAndDepth> Cut(std::string_view text) {
  TTokenStream stream = TTokenStream::FromText(text);
  std::vector<TTokenAndDepth> tokens;
  for (std::string_view token = stream.NextToken(); !token.empty(); token = stream.NextToken())
    tokens.push_back({std::string(token), stream.Depth()});
  return tokens;
}

std::string Joined(const std::vector<TTokenAndDepth>& tokens) {
  std::string text;
  for (const TTokenAndDepth& t : tokens) text += t.token + "@" + std::to_string(t.depth) + " ";
  return text;
}

TEST(TokenStream, CutsAtTheFiveSeparatorsAndCountsWholeBraces) {
  EXPECT_EQ(Joined(Cut("*A\t{\n 1 }")), "*A@0 {@1 1@1 }@0 ");
  // CR, LF and CR LF all end a line; other control characters belong to tokens.
  EXPECT_EQ(Joined(Cut("a\rb\nc\r\nd \x0b"
                       "e\x1f")),
            "a@0 b@0 c@0 d@0 \x0b"
            "e\x1f@0 ");
  // A brace touching another character is an ordinary token.
  EXPECT_EQ(Joined(Cut("{1 *MESH{ { 1} }")), "{1@0 *MESH{@0 {@1 1}@1 }@0 ");
  // Each free-standing brace moves the depth by one, up to 2 and back to 0.
  EXPECT_EQ(Joined(Cut("{ { } }")), "{@1 {@2 }@1 }@0 ");
  // Long tokens, bytes above 127 and control characters inside, a token that
  // ends the text.
  EXPECT_EQ(Joined(Cut("*MESH_VERTEX_LIST\t\xe4\xf6\xfc\xdf\x80\xff\xa0\x01xyz\x7f 0123456789abcdefg")),
            "*MESH_VERTEX_LIST@0 \xe4\xf6\xfc\xdf\x80\xff\xa0\x01xyz\x7f@0 0123456789abcdefg@0 ");
}

TEST(TokenStream, EndsWithEmptyTokensAndAtTheFirstNul) {
  // The length is given because a view built from the bare literal would end at the NUL, and the
  // text behind it would never reach the stream.
  TTokenStream stream = TTokenStream::FromText(std::string_view("*A {\0 } *B", 10));
  EXPECT_EQ(stream.NextToken(), "*A");
  EXPECT_EQ(stream.NextToken(), "{");
  // Asking again after the end is allowed and keeps giving an empty token.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(stream.NextToken(), "");
  EXPECT_EQ(stream.Depth(), 1) << "the brace after the NUL is never read";
  EXPECT_EQ(TTokenStream::FromText("").NextToken(), "");
  EXPECT_EQ(TTokenStream::FromText(" \t\r\n").NextToken(), "");
}

TEST(TokenStream, ClosingBraceBelowDepthZeroFails) {
  TTokenStream stream = TTokenStream::FromText("} *A");
  try {
    stream.NextToken();
    FAIL() << "no failure";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Brackets do not match!");
  }
  // The refused brace is not counted, so the depth never becomes negative.
  EXPECT_EQ(stream.Depth(), 0);
}

TEST(TokenStream, ReadsFilesWholeAndNamesOnesItCannotOpen) {
  const std::string path = TempDir() + "/model.ase";
  // The brace behind the NUL would fail as unmatched if it were read, so the empty token below
  // shows that a NUL ends files as well as texts.
  std::ofstream(path, std::ios::binary).write("*A { x }\0 }", 11);
  TTokenStream stream(path);
  EXPECT_EQ(stream.NextToken(), "*A");
  EXPECT_EQ(stream.NextToken(), "{");
  EXPECT_EQ(stream.NextToken(), "x");
  EXPECT_EQ(stream.NextToken(), "}");
  EXPECT_EQ(stream.NextToken(), "");

  // A folder is tried too, since opening one as a stream can succeed on some platforms and fail
  // only on reading.
  for (const std::string& bad : {TempDir() + "/missing.ase", TempDir()}) {
    try {
      TTokenStream missing(bad);
      FAIL() << bad << " opened";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("\"" + bad + "\""), std::string::npos) << error.what();
    }
  }
}

TEST(StripQuotes, RemovesOneQuoteOrApostropheAtEachEnd) {
  // The two ends are handled independently, so unlike or missing partners are fine. Only one
  // character goes from each end, which leaves 'a' from ''a'', and a lone quote becomes empty
  // without being removed twice. A backtick is no quote.
  const std::pair<const char*, const char*> cases[] = {
      {"\"Box01\"", "Box01"}, {"'a'", "a"},   {"\"a'", "a"}, {"''a''", "'a'"}, {"\"a", "a"},
      {"a\"", "a"},           {"a", "a"},     {"", ""},      {"'", ""},        {"\"\"", ""},
      {"\"\"\"", "\""},       {"`a`", "`a`"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StripQuotes(in), out) << in;
}

class ReadQuotedTest : public ASETest {};

TEST_F(ReadQuotedTest, JoinsTokensUpToTheClosingQuote) {
  // The value ends at the first token whose last character is a double quote. Tokens are rejoined
  // with one space, so the run of blanks and tab in the second case shrinks to a single space. A
  // token that is just a quote already closes the value, and the apostrophe ending 'single' does
  // not.
  const std::pair<const char*, const char*> cases[] = {
      {"\"C:\\Program Files\\map.jpg\" rest", "C:\\Program Files\\map.jpg"},
      {"\"C:\\Program   \t Files\\map.jpg\" rest", "C:\\Program Files\\map.jpg"},
      {"\"\" rest", ""},
      {"\"Box01\" rest", "Box01"},
      {"\" rest", ""},
      {"Box01\" rest", "Box01"},
      {"no quote at first\" rest", "no quote at first"},
      {"'single' quoted\" rest", "single' quoted"},
  };
  for (const auto& [text, value] : cases) {
    TTokenStream stream = TTokenStream::FromText(text);
    EXPECT_EQ(ReadQuoted(stream), value) << text;
    // Shows that nothing beyond the closing quote was consumed.
    EXPECT_EQ(stream.NextToken(), "rest") << text;
  }
}

TEST_F(ReadQuotedTest, EndOfTextInsideTheQuotesFails) {
  // In the last text the second quote is followed by b within the same token, so it does not close
  // the value.
  for (const char* text : {"\"C:\\Program Files", "", "\"a\"b c"}) {
    TTokenStream stream = TTokenStream::FromText(text);
    try {
      ReadQuoted(stream);
      FAIL() << text;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "Unterminated string!") << text;
    }
  }
}

TEST(ReadInteger, DecimalOrDollarHexWithinThirtyTwoBits) {
  // The sign comes before the dollar, so -$10 is minus 16. Both ends of the 32-bit range are
  // included.
  const std::pair<const char*, int32_t> good[] = {
      {"0", 0},
      {"17", 17},
      {"-12", -12},
      {"+7", 7},
      {"$1F", 31},
      {"$ff", 255},
      {"-$10", -16},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"$7FFFFFFF", 2147483647},
  };
  for (const auto& [token, value] : good) EXPECT_EQ(ReadInteger(token), value) << token;
  // $80000000 must fail instead of wrapping to a negative number, and the last token exceeds even
  // 64 bits. A number with its colon, as in 0:, is not accepted either.
  for (const char* token : {"", "-", "+", "$", "1.0", "12a", "0:", "2147483648", "-2147483649", "$80000000",
                            "0x10", "1e3", "--1", "99999999999999999999"})
    EXPECT_THROW(ReadInteger(token), std::runtime_error) << token;
}

class ReadRealTest : public ASETest {};

TEST_F(ReadRealTest, PointNumbersAreCorrectlyRoundedSingles) {
  // The two long values differ from the midpoint by 1e-25, far less than a double can hold near 1.
  // Converting through double would land on the midpoint and round both to 1, so the second
  // catches double rounding. Values too large become infinity and values too small become zero;
  // neither is an error.
  const std::pair<const char*, float> good[] = {
      {"0.2500", 0.25f},
      {"-1.5", -1.5f},
      {"+2", 2.0f},
      {"1e3", 1000.0f},
      {"1.5E-2", 0.015f},
      {"2.5e+1", 25.0f},
      {"5.", 5.0f},
      {".5", 0.5f},
      {"0.1", 0.1f},
      {"3.4028235e38", std::numeric_limits<float>::max()},
      // Just below and just above the midpoint between 1 and the next single.
      {"1.0000000596046447753906249", 1.0f},
      {"1.0000000596046447753906251", std::nextafter(1.0f, 2.0f)},
      {"1e-45", std::numeric_limits<float>::denorm_min()},
      {"1e50", std::numeric_limits<float>::infinity()},
      {"-1e999999999999", -std::numeric_limits<float>::infinity()},
      {"1e-50", 0.0f},
      {"0.000000000000000000000000000000000000000000000000000001", 0.0f},
  };
  for (const auto& [token, value] : good) EXPECT_EQ(ReadReal(token), value) << token;
  EXPECT_EQ(DecimalSeparator(), '.');
  // 1,5 fails because the numbers above have already fixed the point. The words nan and inf and
  // the hex form are refused although the C library's strtof takes them.
  for (const char* token : {"", "-", "abc", "1,5", "1.2.3", "e5", "1e", "1e+", "nan", "inf", "0x1p3", "1.0f",
                            "1'000.5", "--1", ".", "-.e1"})
    EXPECT_THROW(ReadReal(token), std::runtime_error) << token;
}

TEST_F(ReadRealTest, FirstNumberWithACommaMakesTheCommaTheSeparatorForTheRun) {
  EXPECT_FALSE(DecimalSeparatorChosen());
  // The comma is found in the token itself, so this call both makes the choice and converts by it.
  EXPECT_EQ(ReadReal("0,25"), 0.25f);
  EXPECT_TRUE(DecimalSeparatorChosen());
  EXPECT_EQ(DecimalSeparator(), ',');
  EXPECT_EQ(ReadReal("-1,5e2"), -150.0f);
  // A number without a separator converts under either choice.
  EXPECT_EQ(ReadReal("3"), 3.0f);
  EXPECT_EQ(ReadReal("0,1000000000000000000000000000000000000000000000000000000000000000000000001"), 0.1f);
  // There is no falling back to the point once the comma is chosen.
  EXPECT_THROW(ReadReal("0.5"), std::runtime_error);

  // The choice holds for every later file too.
  TASEFile file;
  // The parser reads a separate text here, yet it meets the comma chosen by the direct calls
  // above.
  EXPECT_EQ(ParseFailure("*SCENE { *SCENE_BACKGROUND_STATIC 0.5 0 0 }", file),
            "'0.5' is not a valid floating point value");
}

TEST_F(ReadRealTest, FirstNumberWithoutACommaFixesThePoint) {
  // No point needs to be present: the absence of a comma in 7 is enough to decide.
  EXPECT_EQ(ReadReal("7"), 7.0f);
  EXPECT_EQ(DecimalSeparator(), '.');
  EXPECT_THROW(ReadReal("0,5"), std::runtime_error);
  // A first token that does not convert still makes the choice.
  ForgetDecimalSeparatorChoice();
  // The choice comes before the conversion, so it stays even though this call throws.
  EXPECT_THROW(ReadReal("x,y"), std::runtime_error);
  EXPECT_EQ(DecimalSeparator(), ',');
  EXPECT_EQ(ReadReal("0,5"), 0.5f);
}

TEST(KeywordTable, FindsKeywordsWithLetterCaseIgnored) {
  // Find returns a keyword's position in this list, or -1, so reordering the list changes the
  // expected numbers.
  const TKeywordTable table{"*MESH", "*MESH_FACE", "*MESH_FACE_LIST", "*A", "*Z_1"};
  // The misses include a cut-off keyword, keywords with one extra letter, and one differing only
  // in its last character.
  const std::pair<const char*, int> cases[] = {
      {"*MESH", 0}, {"*mesh", 0},   {"*Mesh_Face", 1}, {"*MESH_FACE_LIST", 2}, {"*a", 3},
      {"*z_1", 4},  {"*MESH_", -1}, {"MESH", -1},      {"*MESH_FACEX", -1},    {"", -1},
      {"*", -1},    {"*Z_2", -1},   {"{", -1},         {"0.0000", -1},         {"*MESH_FACE_LISTS", -1},
  };
  for (const auto& [token, id] : cases) EXPECT_EQ(table.Find(token), id) << token;
}

}  // namespace
}  // namespace halvane::test
