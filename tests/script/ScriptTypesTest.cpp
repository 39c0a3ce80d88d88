/*
 * Checks the type flags, type lists and variant values that the script engine's type rules rest
 * on. Flag sets are plain integers with one bit per type or modifier, so the tests feed raw
 * numbers and named constants alike to the naming, matching and assignment functions. Values go
 * the other way: a variant is mapped to its flags or converted to a 32-bit integer, and arrays are
 * built, copied and resized through their variant. The tests share no fixture, but the decimal
 * separator is process-wide state that one of them changes and puts back.
 */
#include "script/ScriptTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/DecimalSeparator.h"
#include "script/ScriptExceptions.h"
#include "script/ScriptVariant.h"

namespace halvane::test {
namespace {

TEST(ScriptTypes, TypeNamePrintsFlagsInItsOwnOrder) {
  // The names do not follow bit order: 126 is 64 + 32 + 16 + 8 + 4 + 2, and BOOLEAN, the lowest of
  // these bits, is printed last. A modifier keeps its trailing space even when no type follows, as
  // 64 shows.
  const std::pair<int, const char*> cases[] = {
      {0, ""},
      {1, "VOID"},
      {2, "BOOLEAN"},
      {28, "INTEGER/FLOAT/STRING"},
      {31, "VOID/INTEGER/FLOAT/STRING/BOOLEAN"},
      {33, "VAR VOID"},
      {37, "VAR VOID/INTEGER"},
      {64, "ARRAY "},
      {126, "ARRAY VAR INTEGER/FLOAT/STRING/BOOLEAN"},
      {415, "FUNC VOID/INTEGER/FLOAT/STRING/BOOLEAN OPEN"},
      {ARRAY | VAR | FUNC | STRING | OPEN, "ARRAY VAR FUNC STRING OPEN"},
  };
  for (const auto& [flags, name] : cases) EXPECT_EQ(TypeName(flags), name) << flags;
}

TEST(ScriptTypes, TTypesConstructionItemsAndText) {
  TTypes empty;
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_EQ(empty.Capacity(), 3);
  EXPECT_EQ(empty.AsText(), "()");
  for (int i = 0; i < 4; ++i) empty.Add(INTEGER);
  EXPECT_EQ(empty.Count(), 4);
  EXPECT_EQ(empty.Capacity(), 6);  // grows by three

  // A count in parentheses makes that many items at once, whereas the braces around 63 further
  // down make a list of one item holding 63.
  TTypes counted(2);
  EXPECT_EQ(counted.Count(), 2);
  counted.SetItem(0, STRING);
  counted.SetItem(1, ADD | OPEN);
  counted.SetItem(2, INTEGER);  // outside: ignored
  counted.SetItem(-1, INTEGER);
  EXPECT_EQ(counted.AsText(), "(STRING, INTEGER/FLOAT/STRING OPEN)");
  EXPECT_EQ(TTypes(0).Capacity(), 3);
  EXPECT_EQ(TTypes(-2).Count(), 0);

  const TTypes listed{63};
  EXPECT_EQ(listed.AsText(), "(VAR VOID/INTEGER/FLOAT/STRING/BOOLEAN)");
  EXPECT_EQ(listed.GetItem(0), 63);
  // Reading outside the list gives VOID rather than failing, both below zero and at Count().
  EXPECT_EQ(listed.GetItem(-1), VOID);
  EXPECT_EQ(listed.GetItem(listed.Count()), VOID);
  const TTypes copy(counted);
  EXPECT_EQ(copy.AsText(), counted.AsText());
}

TEST(ScriptTypes, MatchesAndAssignCompatible) {
  // The first argument is what is wanted, the second what is given: 12 is INTEGER/FLOAT, and 100
  // is ARRAY VAR INTEGER (64 + 32 + 4).
  EXPECT_TRUE(Matches(12, 100));  // an INTEGER array element fits INTEGER/FLOAT
  EXPECT_FALSE(Matches(159, 2));  // FUNC wants a call
  EXPECT_TRUE(Matches(37, 33));   // VOID accepts a variable holding nothing
  EXPECT_FALSE(Matches(2, 4));
  EXPECT_TRUE(Matches(INTEGER | OPEN, INTEGER | FUNC));
  EXPECT_FALSE(Matches(VAR | INTEGER, INTEGER));

  // The target comes first: 36 is VAR INTEGER, which takes INTEGER (4) but neither FLOAT (8) nor
  // VOID (1). The array target 100 refuses a single INTEGER and takes an INTEGER array, 68.
  EXPECT_TRUE(AssignCompatible(36, 4));
  EXPECT_FALSE(AssignCompatible(36, 8));
  EXPECT_FALSE(AssignCompatible(100, 4));
  EXPECT_FALSE(AssignCompatible(36, 1));
  EXPECT_TRUE(AssignCompatible(100, 68));
}

TEST(ScriptTypes, TypeOfValueCoversEveryKind) {
  const std::vector<int> sizes{2, 3};
  // Null and dates have no script type of their own and count as VOID, like an empty variant. An
  // array gives ARRAY joined with its element type.
  const std::pair<Variant, int> cases[] = {
      {Variant(), VOID},
      {Variant::Null(), VOID},
      {Variant::Date(45000.5), VOID},
      {Variant(true), BOOLEAN},
      {Variant(7), INTEGER},
      {Variant::SmallInt(-3), INTEGER},
      {Variant::Byte(200), INTEGER},
      {Variant(1.5), FLOAT},
      {Variant::Single(1.5f), FLOAT},
      {Variant::Currency(12345), FLOAT},
      {Variant("x"), STRING},
      {Variant(TVariantArray(INTEGER, sizes)), ARRAY | INTEGER},
      {Variant(TVariantArray(BOOLEAN, sizes)), ARRAY | BOOLEAN},
      {Variant(TVariantArray(FLOAT, sizes)), ARRAY | FLOAT},
      {Variant(TVariantArray(STRING, sizes)), ARRAY | STRING},
  };
  for (const auto& [value, flags] : cases) EXPECT_EQ(TypeOfValue(value), flags) << flags;
}

TEST(ScriptTypes, ConversionToInteger) {
  // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, for numbers in strings
  // too. Currency counts ten-thousandths: 25000 is 2.5 and gives 2.
  const std::pair<Variant, int32_t> cases[] = {
      {Variant(2.5), 2},
      {Variant(3.5), 4},
      {Variant(-2.5), -2},
      {Variant(1.49), 1},
      {Variant(true), -1},
      {Variant(false), 0},
      {Variant(), 0},
      {Variant(" 42 "), 42},
      {Variant("-7"), -7},
      {Variant("2.5"), 2},
      {Variant("1e3"), 1000},
      {Variant::SmallInt(-9), -9},
      {Variant::Currency(25000), 2},
      {Variant::Single(6.5f), 6},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(VariantToInteger(value), expected);
  // Null fails although an empty variant converts to 0, and 3e10 fails because it exceeds the
  // 32-bit range.
  for (const Variant& bad :
       {Variant("abc"), Variant(""), Variant("1e"), Variant("inf"), Variant::Null(), Variant(3e10),
        Variant(std::nan("")), Variant(TVariantArray(INTEGER, std::vector{1}))}) {
    try {
      VariantToInteger(bad);
      ADD_FAILURE() << "converted";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Invalid variant type conversion");
    }
  }
  // Strings hold numbers with the process-wide decimal separator.
  const char saved = DecimalSeparator();
  SetDecimalSeparator(',');
  EXPECT_EQ(VariantToInteger(Variant("3,5")), 4);
  EXPECT_THROW(VariantToInteger(Variant("3.5")), std::runtime_error);
  // Without this, later tests in the same process would read numbers with a comma.
  SetDecimalSeparator(saved);
}

TEST(ScriptTypes, ArraysAreValuesWithTheFirstIndexFastest) {
  Variant a(TVariantArray(INTEGER, std::vector{2, 3}));
  const TVariantArray& array = a.AsArray();
  EXPECT_EQ(array.DimCount(), 2);
  EXPECT_EQ(array.HighBound(0), 1);
  EXPECT_EQ(array.HighBound(1), 2);
  ASSERT_EQ(array.ElementCount(), 6u);
  EXPECT_EQ(array.Element(5), Variant(0));
  // Elements are addressed by one flat number: with sizes 2 and 3, indexes (1, 2) are element 1 +
  // 2 * 2 = 5.
  for (int n = 0; n < 6; ++n) a.MutableArray().SetElement(n, Variant(n * 10));

  Variant b = a;  // a copy is a value of its own
  b.MutableArray().SetElement(0, Variant(99));
  EXPECT_EQ(a.AsArray().Element(0), Variant(0));
  EXPECT_EQ(b.AsArray().Element(0), Variant(99));

  // Resizing the last dimension keeps the elements within it.
  a.MutableArray().ResizeLast(2);
  // Two by two leaves 4 elements. As the last index varies slowest, the resize only cuts or
  // extends the tail, so element 3 keeps its 30.
  EXPECT_EQ(a.AsArray().ElementCount(), 4u);
  EXPECT_EQ(a.AsArray().Element(3), Variant(30));
  a.MutableArray().ResizeLast(4);
  EXPECT_EQ(a.AsArray().Element(3), Variant(30));
  EXPECT_EQ(a.AsArray().Element(7), Variant(0));

  Variant s(TVariantArray(STRING, std::vector{2}));
  EXPECT_EQ(s.AsArray().Element(1), Variant(""));
  s.MutableArray().SetElement(1, Variant("x"));
  EXPECT_EQ(s.AsArray().Element(1), Variant("x"));
  // A STRING array refuses a number, while a FLOAT array accepts the integer 3 and reads back as
  // 3.0.
  EXPECT_THROW(s.MutableArray().SetElement(0, Variant(1)), std::runtime_error);
  Variant f(TVariantArray(FLOAT, std::vector{1}));
  f.MutableArray().SetElement(0, Variant(3));
  EXPECT_EQ(f.AsArray().Element(0), Variant(3.0));
  Variant e(TVariantArray(INTEGER, std::vector{0}));
  EXPECT_EQ(e.AsArray().ElementCount(), 0u);
}

TEST(ScriptTypes, ArrayCreationLimits) {
  // In turn: a negative size, no dimensions, one dimension more than the 64 accepted below, and
  // 10^15 elements.
  const std::vector<std::vector<int>> bad = {{-1}, {}, std::vector<int>(65, 1), {100000, 100000, 100000}};
  for (const auto& sizes : bad) {
    try {
      [[maybe_unused]] const TVariantArray made(INTEGER, sizes);
      ADD_FAILURE() << sizes.size();
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Error creating variant array");
    }
  }
  EXPECT_NO_THROW(TVariantArray(BOOLEAN, std::vector<int>(64, 1)));
  Variant a(TVariantArray(INTEGER, std::vector{3}));
  EXPECT_THROW(a.MutableArray().ResizeLast(-1), std::runtime_error);
  EXPECT_EQ(a.AsArray().ElementCount(), 3u);  // a failed resize keeps the array
}

}  // namespace
}  // namespace halvane::test
