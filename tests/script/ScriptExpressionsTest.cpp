/*
 * Builds data items and expression nodes by hand and checks them without a parser in between. A
 * node gets a position and the address of a constant or variable; Eval writes the item's value to
 * the caller's Variant, and Assign stores a value back after checking its type. Where a check
 * expects an ERuntimeError, the message ends with the node's position, while assigning to or
 * resizing a whole variable raises an ERTE with the bare message. The array tests share a fixture
 * that holds one array of one dimension and one of two.
 */
#include "script/ScriptExpressions.h"

#include <gtest/gtest.h>

#include "FakeScriptHost.h"
#include "ScriptTestFunctions.h"
#include "script/ScriptExceptions.h"

namespace halvane::test {
namespace {

// Names are stored in upper case, which is what makes lookups and messages independent of the
// spelling. A variable's flags follow its present value with VAR added, so an empty value turns
// them back to VOID; a constant carries no VAR.
TEST(ScriptExpressions, DataItemsTakeTheFlagsOfTheirValues) {
  TConstant n("n", Variant(5));
  EXPECT_EQ(n.Name, "N");
  EXPECT_EQ(n.TypeFlags, INTEGER);
  n.Clear();  // constants keep their value
  EXPECT_EQ(n.Value, Variant(5));

  TVariable x("x");
  EXPECT_EQ(x.TypeFlags, VAR | VOID);
  x.SetValue(Variant("s"));
  EXPECT_EQ(x.TypeFlags, VAR | STRING);
  x.SetValue(Variant());
  EXPECT_EQ(x.TypeFlags, VAR | VOID);
  // The vector holds the size of each dimension, so this is one dimension of two Floats, and the
  // element type joins ARRAY in the flags.
  x.SetValue(Variant(TVariantArray(FLOAT, std::vector{2})));
  EXPECT_EQ(x.TypeFlags, VAR | ARRAY | FLOAT);
  x.Clear();
  EXPECT_EQ(x.TypeFlags, VAR | VOID);
  EXPECT_TRUE(x.Value.IsEmpty());
}

TEST(ScriptExpressions, VariableReadsAndAssignments) {
  TVariable x("x");
  TVarExpr node(7, &x);
  EXPECT_EQ(node.Name(), "X");
  Variant value;
  ExpectError<ERuntimeError>([&] { node.Eval(value); },
                             "Runtimeerror: Variable X is not defined. [Position 7]");

  // Assigning an empty value to a variable without a value is accepted but does not define it, so
  // the next read fails as before.
  node.Assign(Variant());  // the empty result of a VOID function
  ExpectError<ERuntimeError>([&] { node.Eval(value); },
                             "Runtimeerror: Variable X is not defined. [Position 7]");

  // The first real value fixes the type for later assignments. From here on a Float, an array of
  // Integers and even an empty value are refused; the last has no type name, which is why its
  // message ends in "type .".
  node.Assign(Variant(1));
  EXPECT_EQ(node.GetType(), VAR | INTEGER);
  ExpectError<ERTE>([&] { node.Assign(Variant(2.5)); },
                    "Variable X expects type INTEGER instead of type FLOAT.");
  ExpectError<ERTE>([&] { node.Assign(Variant(TVariantArray(INTEGER, std::vector{1}))); },
                    "Variable X expects type INTEGER instead of type ARRAY INTEGER.");
  ExpectError<ERTE>([&] { node.Assign(Variant()); }, "Variable X expects type INTEGER instead of type .");
  node.Eval(value);
  EXPECT_EQ(value, Variant(1));  // a failed assignment leaves the variable as it was
  node.Assign(Variant(2));
  node.Eval(value);
  EXPECT_EQ(value, Variant(2));
}

class ArrayFixture : public ::testing::Test {
 protected:
  ArrayFixture() {
    a.SetValue(Variant(TVariantArray(INTEGER, std::vector{10})));
    // Each element holds a hundred times its index, so a value read shows which element it came
    // from.
    for (int i = 0; i < 10; ++i) a.Value.MutableArray().SetElement(i, Variant(i * 100));
    grid.SetValue(Variant(TVariantArray(INTEGER, std::vector{2, 3})));
  }

  // The node works on the item itself, not on a copy, so the item must outlive it. Its position 4
  // is the one in the expected messages.
  std::unique_ptr<TArrayExpr> Element(TDataItem& item, std::initializer_list<Variant> indices) {
    auto node = std::make_unique<TArrayExpr>(4, &item);
    for (const Variant& index : indices) node->AddIndex(Const(index));
    return node;
  }

  Variant Read(TDataItem& item, std::initializer_list<Variant> indices) {
    Variant value;
    Element(item, indices)->Eval(value);
    return value;
  }

  TVariable a{"a"};
  TVariable grid{"grid"};
};

TEST_F(ArrayFixture, ElementsReadWithinTheirBounds) {
  EXPECT_EQ(Read(a, {Variant(9)}), Variant(900));
  EXPECT_EQ(Read(a, {Variant(1.5)}), Variant(200));  // ties go to the even index
  ExpectError<ERuntimeError>(
      [&] { Read(a, {Variant(10)}); },
      "Runtimeerror: Array index (10) out of bounds (dimension 1 has bounds [0..9]) [Position 4]");
  ExpectError<ERuntimeError>(
      [&] { Read(a, {Variant(-1)}); },
      "Runtimeerror: Array index (-1) out of bounds (dimension 1 has bounds [0..9]) [Position 4]");
  ExpectError<ERuntimeError>([&] { Read(grid, {Variant(0)}); },
                             "Runtimeerror: Bad number of indices (1 instead of 2) [Position 4]");
  // The indices fit in number, but the second dimension has size 3 and so ends at 2. Dimensions
  // are counted from 1 in the message, indices from 0.
  ExpectError<ERuntimeError>(
      [&] {
        Read(grid, {Variant(1), Variant(3)});
      },
      "Runtimeerror: Array index (3) out of bounds (dimension 2 has bounds [0..2]) [Position 4]");
  ExpectError<ERuntimeError>([&] { Read(a, {Variant("x")}); },
                             "Runtimeerror: Invalid variant type conversion [Position 4]");
  TVariable none("none");
  ExpectError<ERuntimeError>([&] { Read(none, {Variant(0)}); },
                             "Runtimeerror: Variable NONE is not defined. [Position 4]");
  // A single value counts as having no dimensions, so indexing it is reported as a wrong number of
  // indices and not as a wrong type.
  TVariable scalar("s");
  scalar.SetValue(Variant(3));
  ExpectError<ERuntimeError>([&] { Read(scalar, {Variant(0)}); },
                             "Runtimeerror: Bad number of indices (1 instead of 0) [Position 4]");
}

// TRUE converts to -1 and not to 1, so it falls below the lower bound 0 even though the array has
// an element 1.
TEST(ScriptExpressions, TrueAsAnIndexIsMinusOne) {
  TVariable a("a");
  a.SetValue(Variant(TVariantArray(INTEGER, std::vector{2})));
  TArrayExpr node(1, &a);
  node.AddIndex(Const(Variant(true)));
  Variant value;
  ExpectError<ERuntimeError>(
      [&] { node.Eval(value); },
      "Runtimeerror: Array index (-1) out of bounds (dimension 1 has bounds [0..1]) [Position 1]");
}

TEST_F(ArrayFixture, ElementsStoreTheirOwnKind) {
  Element(grid, {Variant(1), Variant(2)})->Assign(Variant(42));
  // With sizes 2 and 3, the indices (1, 2) lead to 1 + 2 * 2 = 5, the last of the six elements.
  EXPECT_EQ(grid.Value.AsArray().Element(1 + 2 * 2), Variant(42));  // the first index varies fastest
  EXPECT_EQ(Read(grid, {Variant(1), Variant(2)}), Variant(42));
  EXPECT_EQ(grid.TypeFlags, VAR | ARRAY | INTEGER);
  // A Float is not rounded to fit an Integer array. Unlike an assignment to a whole variable, the
  // error already carries the node's position.
  ExpectError<ERuntimeError>(
      [&] {
        Element(grid, {Variant(0), Variant(0)})->Assign(Variant(1.5));
      },
      "Runtimeerror: Variable GRID expects type INTEGER instead of type FLOAT. [Position 4]");
  ExpectError<ERuntimeError>(
      [&] {
        Element(grid, {Variant(0), Variant(0)})->Assign(Variant(TVariantArray(INTEGER, std::vector{1})));
      },
      "Runtimeerror: Invalid variant type conversion [Position 4]");
  ExpectError<ERuntimeError>(
      [&] { Element(a, {Variant(12)})->Assign(Variant(1)); },
      "Runtimeerror: Array index (12) out of bounds (dimension 1 has bounds [0..9]) [Position 4]");

  // Assigning an element of a copy leaves the original alone.
  TVariable b("b");
  b.SetValue(a.Value);
  Element(b, {Variant(0)})->Assign(Variant(-5));
  EXPECT_EQ(Read(a, {Variant(0)}), Variant(0));
  EXPECT_EQ(Read(b, {Variant(0)}), Variant(-5));
}

TEST_F(ArrayFixture, ResizeKeepsTheElementsThatRemain) {
  TVarExpr node(2, &a);
  // The argument is the highest index to keep, not a count: 4 leaves five elements, and -1 leaves
  // none.
  node.ResizeArray(4);
  EXPECT_EQ(a.Value.AsArray().ElementCount(), 5u);
  EXPECT_EQ(Read(a, {Variant(4)}), Variant(400));
  node.ResizeArray(-1);
  EXPECT_EQ(a.Value.AsArray().ElementCount(), 0u);
  TVariable none("none");
  ExpectError<ERTE>([&] { TVarExpr(1, &none).ResizeArray(3); }, "Variable NONE is not defined.");
}

TEST_F(ArrayFixture, ElementReadsStopWhenTheApplicationTerminates) {
  FakeScriptHost host;
  // Index 0 is valid, so the flag alone makes this read fail. The host is not handed to Read;
  // creating it is enough for the node to see it.
  host.terminated = true;
  EXPECT_THROW(Read(a, {Variant(0)}), EStop);
}

TEST(ScriptExpressions, ArgListItems) {
  // The nodes live on the stack and the list refers to them without owning them. An index outside
  // 0 to Count() - 1 gives nullptr instead of an error.
  TConstExpr one(Variant(1), 1), two(Variant(2), 3);
  TExpr* nodes[] = {&one, &two};
  const TArgList list(nodes);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(1), &two);
  EXPECT_EQ(list.Items(-1), nullptr);
  EXPECT_EQ(list.Items(2), nullptr);
}

}  // namespace
}  // namespace halvane::test
