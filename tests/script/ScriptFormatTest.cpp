/*
 * Pins down the text produced by the formatter and by the conversions between numbers and strings.
 * Tables of input and expected text run through Format, which serves one pattern from an argument
 * list, and FormatPieces, which cuts the pattern up and gives each piece one value. ErrorOf turns
 * a thrown error into its message, so failures are compared like normal results. The decimal
 * separator is shared by the whole process, so a test that changes it has to put it back.
 */
#include "script/ScriptFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "math/DecimalSeparator.h"

namespace halvane::test {

namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNan = std::numeric_limits<long double>::quiet_NaN();

// The vector keeps a braced argument list alive during the call. String arguments are views, so
// their characters must outlast the call as well.
std::string Fmt(std::string_view pattern, std::vector<TFormatArg> args) {
  return Format(pattern, args);
}

std::string Pieces(std::string_view pattern, std::vector<TFormatArg> args) {
  return FormatPieces(pattern, args);
}

// Restores the process-wide separator that a test changes.
class DecimalSeparatorGuard {
 public:
  // saved_ is filled before the body sets the new value, and the destructor puts it back even when
  // a test leaves early.
  explicit DecimalSeparatorGuard(char separator) : saved_(DecimalSeparator()) {
    SetDecimalSeparator(separator);
  }
  ~DecimalSeparatorGuard() { SetDecimalSeparator(saved_); }

 private:
  char saved_;
};

std::string ErrorOf(auto&& call) {
  try {
    call();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  // Reached when nothing was thrown, so a missing error shows up as a text that does not match.
  // Exceptions not derived from std::runtime_error pass through.
  return "(no error)";
}

struct FormatCase {
  const char* pattern;
  TFormatArg arg;
  const char* expected;
};

}  // namespace

// For "%d" the precision is a minimum number of digits without the sign, so "%.4d" turns -42 into
// -0042. "%u" and "%x" read the 32 bits as unsigned: -1 gives 4294967295 and FFFFFFFF. For "%e"
// the precision counts significant digits, 15 by default; with 3, 9.9999 rounds up to 1.00E+001.
// "%f" counts decimals, 2 by default, with ties away from zero, so 0.125 gives 0.13. A negative
// value that rounds to zero loses its minus sign.
TEST(ScriptFormatTest, DirectivesGiveTheClassicTexts) {
  // "%g" writes a number out while the digits before the point fit the precision, 15 by default:
  // 123456789012345 fits, but 1e15 has 16 digits and becomes 1E15. With precision 3, 1234.5 turns
  // into 1.23E3 for the same reason. On the small side 0.0001 is written out and 0.00001 is not.
  // "%f" also falls back to this form for 1e20. A lone "%" at the end is dropped.
  const FormatCase cases[] = {
      {"%d", 42, "42"},
      {"%d", -42, "-42"},
      {"%d", std::numeric_limits<std::int32_t>::min(), "-2147483648"},
      {"%5d", 42, "   42"},
      {"%-5d|", 42, "42   |"},
      {"%.4d", -42, "-0042"},
      {"%6.3d", 7, "   007"},
      {"%D", 3, "3"},
      {"%u", -1, "4294967295"},
      {"%x", 255, "FF"},
      {"%X", 255, "FF"},
      {"%x", -1, "FFFFFFFF"},
      {"%.4x", 10, "000A"},
      {"%e", 1234.5L, "1.23450000000000E+003"},
      {"%e", -0.000123L, "-1.23000000000000E-004"},
      {"%e", 0.0L, "0.00000000000000E+000"},
      {"%.3e", 9.9999L, "1.00E+001"},
      {"%.1e", 5.0L, "5E+000"},
      {"%e", 1e300L, "1.00000000000000E+300"},
      {"%f", 3.14159L, "3.14"},
      {"%f", -2.0L, "-2.00"},
      {"%.0f", 2.5L, "3"},
      {"%.2f", 0.125L, "0.13"},
      {"%.2f", -0.001L, "0.00"},
      {"%.3f", 0.0006L, "0.001"},
      {"%.1f", 9.96L, "10.0"},
      {"%8.2f|", 1.5L, "    1.50|"},
      {"%-8.2f|", 1.5L, "1.50    |"},
      {"%f", 1e20L, "1E20"},
      {"%g", 1234.5L, "1234.5"},
      {"%g", 0.1L, "0.1"},
      {"%g", 1e15L, "1E15"},
      {"%g", 123456789012345.0L, "123456789012345"},
      {"%g", 0.0001L, "0.0001"},
      {"%g", 0.00001L, "1E-5"},
      {"%g", -1.5e-7L, "-1.5E-7"},
      {"%.3g", 1234.5L, "1.23E3"},
      {"%g", 0.0L, "0"},
      {"%n", 1234567.891L, "1,234,567.89"},
      {"%n", -999.999L, "-1,000.00"},
      {"%.0n", 1000.0L, "1,000"},
      {"%n", 12.0L, "12.00"},
      {"%m", 1234.5L, "$1,234.50"},
      {"%m", -1234.5L, "($1,234.50)"},
      {"%.0m", 7.0L, "$7"},
      {"%m", -0.001L, "$0.00"},
      {"%e", kInf, "INF"},
      {"%f", -kInf, "-INF"},
      {"%6g|", kNan, "   NAN|"},
      {"%s", std::string_view("abc"), "abc"},
      {"%.2s", std::string_view("abc"), "ab"},
      {"%5s|", std::string_view("ab"), "   ab|"},
      {"%-5s|", std::string_view("ab"), "ab   |"},
      {"[%s]", std::string_view(""), "[]"},
      {"100%%", 1, "100%"},
      {"end%", 1, "end"},
      {"no directive", 1, "no directive"},
      {"%0:d", 9, "9"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(Format(c.pattern, {&c.arg, 1}), c.expected) << c.pattern;
  }
}

TEST(ScriptFormatTest, IndexAndStarTakeArgumentsInTheirOrder) {
  // An explicit index also moves the point where counting goes on: after argument 0 is taken, the
  // plain "%s" gets argument 1 again.
  EXPECT_EQ(Fmt("%1:s %0:s %s", {std::string_view("a"), std::string_view("b")}), "b a b");
  EXPECT_EQ(Fmt("%*d|", {5, 42}), "   42|");
  EXPECT_EQ(Fmt("%-*d|", {4, 1}), "1   |");
  EXPECT_EQ(Fmt("%.*f", {3, 1.0L}), "1.000");
  EXPECT_EQ(Fmt("%*.*f|", {7, 1, 2.25L}), "    2.3|");
  EXPECT_EQ(Fmt("%*d|", {-5, 42}), "42|");  // a negative "*" width counts as none
  // Here "*" supplies the index: argument 0 holds 1, which selects the string.
  EXPECT_EQ(Fmt("%*:s", {1, std::string_view("x")}), "x");
  EXPECT_EQ(Fmt("%d %d", {1, 2, 3}), "1 2");
}

TEST(ScriptFormatTest, FloatsUseTheProcessWideDecimalSeparator) {
  // The guard needs a name to live until the end of the test; a temporary would restore the old
  // separator at once.
  DecimalSeparatorGuard comma(',');
  EXPECT_EQ(Fmt("%f", {1.5L}), "1,50");
  EXPECT_EQ(Fmt("%e", {1.5L}), "1,50000000000000E+000");
  EXPECT_EQ(Fmt("%g", {0.25L}), "0,25");
  EXPECT_EQ(FloatToStr(-2.5L), "-2,5");
  // The groups give way to the decimal comma.
  EXPECT_EQ(Fmt("%n", {1234567.5L}), "1.234.567,50");
  EXPECT_EQ(Fmt("%m", {-1234.5L}), "($1.234,50)");
}

// Two failures are told apart: a directive that is malformed or does not fit its argument, and one
// that finds no argument left. A "*" uses up an argument itself, so "%*d" with just 5 has nothing
// to print. Width and precision are limited: a precision of 70000 is refused, while a width of
// 65535 still works below. The message quotes the whole pattern, not the failing part.
TEST(ScriptFormatTest, BadDirectivesAndArgumentsAreErrors) {
  struct BadCase {
    const char* pattern;
    std::vector<TFormatArg> args;
    const char* message;
  };
  const BadCase cases[] = {
      {"%d", {std::string_view("x")}, "Format '%d' invalid or incompatible with argument"},
      {"%s", {1}, "Format '%s' invalid or incompatible with argument"},
      {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
      {"%d", {1.0L}, "Format '%d' invalid or incompatible with argument"},
      {"%x", {1.0L}, "Format '%x' invalid or incompatible with argument"},
      {"a %q", {1}, "Format 'a %q' invalid or incompatible with argument"},
      {"%5", {1}, "Format '%5' invalid or incompatible with argument"},
      {"%-:d", {1}, "Format '%-:d' invalid or incompatible with argument"},
      {"%*d", {1.5L, 1}, "Format '%*d' invalid or incompatible with argument"},
      {"%99999999999999999999d",
       {1},
       "Format '%99999999999999999999d' invalid or incompatible with argument"},
      {"%.70000f", {1.0L}, "Format '%.70000f' invalid or incompatible with argument"},
      {"%*d", {1000000, 1}, "Format '%*d' invalid or incompatible with argument"},
      {"%s", {std::monostate{}}, "Format '%s' invalid or incompatible with argument"},
      {"%d", {std::monostate{}}, "Format '%d' invalid or incompatible with argument"},
      {"%d %d", {1}, "No argument for format '%d %d'"},
      {"%*d", {5}, "No argument for format '%*d'"},
      {"%3:d", {1}, "No argument for format '%3:d'"},
  };
  for (const BadCase& c : cases) {
    EXPECT_EQ(ErrorOf([&] { Format(c.pattern, c.args); }), c.message) << c.pattern;
  }
}

TEST(ScriptFormatTest, LargestAllowedWidthAndPrecisionWork) {
  EXPECT_EQ(Fmt("%65535d", {1}).size(), 65535u);
  // Digits beyond the 18 significant ones we show are zeros.
  const std::string text = Fmt("%.30f", {1.0L / 3});
  // Thirty decimals are asked for, but the text ends after 18 and is not filled up.
  EXPECT_EQ(text, "0.333333333333333333");
}

// A piece runs up to the next "%", and leading text belongs to the first one: "a=%d b=%s!" splits
// into "a=%d b=" and "%s!". Output stops when pieces or values run out, so "%d and %d" with one
// value ends after "1 and ", and without values even "abc" gives an empty text.
TEST(ScriptFormatTest, PiecesTakeOneValueEach) {
  struct PieceCase {
    const char* pattern;
    std::vector<TFormatArg> values;
    const char* expected;
  };
  const PieceCase cases[] = {
      {"a=%d b=%s!", {5, std::string_view("x")}, "a=5 b=x!"},
      {"%d and %d", {1}, "1 and "},
      {"abc", {}, ""},
      {"abc", {1}, "abc"},
      {"abc", {1, 2}, "abc"},
      {"x=%d", {1, std::monostate{}}, "x=1"},
      {"%d", {1, 2, 3}, "1"},
      {"x%dy%dz", {1, 2}, "x1y2z"},
      {"%s%s", {std::string_view("a"), std::string_view("b")}, "ab"},
      {"%f|%e", {1.0L, 2.0L}, "1.00|2.00000000000000E+000"},
      // The second "%" of "%%" starts a piece of its own, so the first piece
      // ends in a lone "%".
      {"100%% %d", {5}, "100"},
  };
  for (const PieceCase& c : cases) {
    EXPECT_EQ(FormatPieces(c.pattern, c.values), c.expected) << c.pattern;
  }
}

TEST(ScriptFormatTest, PieceErrorsNameThePiece) {
  EXPECT_EQ(ErrorOf([] { Pieces("%d", {std::string_view("x")}); }),
            "Format '%d' invalid or incompatible with argument");
  EXPECT_EQ(ErrorOf([] {
              // The first piece, "n=%d, s=", succeeds with 1, so the message names just "%d.", the
              // piece that got the string.
              Pieces("n=%d, s=%d.", {1, std::string_view("x")});
            }),
            "Format '%d.' invalid or incompatible with argument");
  // The pieces are "100%", "% " and "%d". The value 6 meets the second, where a space is no
  // directive.
  EXPECT_EQ(ErrorOf([] { Pieces("100%% %d", {5, 6}); }), "Format '% ' invalid or incompatible with argument");
  // Each piece has one value only, so an index beyond it has nothing to take.
  EXPECT_EQ(ErrorOf([] { Pieces("%1:d", {1}); }), "No argument for format '%1:d'");
  EXPECT_EQ(ErrorOf([] { Pieces("%*d", {1}); }), "No argument for format '%*d'");
}

TEST(ScriptFormatTest, PieceStringsAreCutTo255Characters) {
  const std::string longText(300, 'q');
  EXPECT_EQ(Pieces("%s", {std::string_view(longText)}), std::string(255, 'q'));
  EXPECT_EQ(Fmt("%s", {std::string_view(longText)}), longText);
}

// Fifteen significant digits hide the binary error of a double 0.1 and round the last place of 2/3
// up to 7. Sixteen nines do not fit and carry over to 1E16, while fifteen nines stay as they are.
// Negative zero loses its sign.
TEST(ScriptFormatTest, FloatToStrUsesFifteenDigitsInGeneralForm) {
  struct FloatCase {
    long double value;
    const char* expected;
  };
  const FloatCase cases[] = {
      {0.0L, "0"},
      {-0.0L, "0"},
      {1.0L, "1"},
      {3.5L, "3.5"},
      {-2.25L, "-2.25"},
      {0.1L, "0.1"},
      {static_cast<long double>(0.1), "0.1"},
      {1.0L / 3, "0.333333333333333"},
      {2.0L / 3, "0.666666666666667"},
      {static_cast<long double>(1e15), "1E15"},
      {999999999999999.0L, "999999999999999"},
      {9999999999999999.0L, "1E16"},
      {1.5e300L, "1.5E300"},
      {1e-300L, "1E-300"},
      {0.000123L, "0.000123"},
      {0.0000123L, "1.23E-5"},
      {2147483648.0L, "2147483648"},
      {static_cast<long double>(std::numeric_limits<double>::max()), "1.79769313486232E308"},
      {static_cast<long double>(std::numeric_limits<double>::denorm_min()), "4.94065645841247E-324"},
      {kInf, "INF"},
      {-kInf, "-INF"},
      {kNan, "NAN"},
  };
  for (const FloatCase& c : cases) {
    EXPECT_EQ(FloatToStr(c.value), c.expected) << static_cast<double>(c.value);
  }
}

TEST(ScriptFormatTest, IntToStrGivesTheDecimalForm) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-17), "-17");
  EXPECT_EQ(IntToStr(std::numeric_limits<std::int32_t>::max()), "2147483647");
  // The lowest value has no positive counterpart in 32 bits, so simply negating it before the
  // conversion would overflow.
  EXPECT_EQ(IntToStr(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

// Leading spaces, leading zeros and one sign are accepted, and "$", "x" or "0x" starts a hex
// number. Hex digits fill the 32 bits directly, so $FFFFFFFF is -1, whereas decimal input must lie
// in the signed range.
TEST(ScriptFormatTest, StrToIntReadsEveryForm) {
  struct IntCase {
    const char* text;
    std::int32_t value;
  };
  const IntCase cases[] = {
      {"0", 0},
      {"42", 42},
      {"  42", 42},
      {"+7", 7},
      {"-7", -7},
      {"007", 7},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"00000000002147483647", 2147483647},
      {"$FF", 255},
      {"$ff", 255},
      {"xA", 10},
      {"X10", 16},
      {"0x1f", 31},
      {"0X1F", 31},
      {"   $10", 16},
      {"$FFFFFFFF", -1},
      {"$80000000", std::numeric_limits<std::int32_t>::min()},
      {"$000000000001", 1},
  };
  for (const IntCase& c : cases) {
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
  }
}

// Spaces are skipped at the front but not at the end, and a tab is not skipped. A sign may not
// stand before a hex prefix, and $1FFFFFFFF fails because it needs 33 bits.
TEST(ScriptFormatTest, StrToIntRefusesEverythingElse) {
  const char* bad[] = {"",     " ",     "abc",        "12a",        "12 ",         "1.0",
                       "-",    "+",     "- 1",        "$",          "0x",          "$G",
                       "-$10", "+0x10", "$1FFFFFFFF", "2147483648", "-2147483649", "99999999999999999999",
                       "\t1",  "1e3",   "0x-1",       "x"};
  for (const char* text : bad) {
    EXPECT_EQ(ErrorOf([&] { StrToInt(text); }), "'" + std::string(text) + "' is not a valid integer value")
        << text;
  }
}

}  // namespace halvane::test
