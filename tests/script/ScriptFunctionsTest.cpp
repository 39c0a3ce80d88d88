// The built-ins on hand-built call trees: registration, values, messages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "script/ScriptDateTime.h"
#include "script/ScriptRegistry.h"
#include "tests/script/FakeScriptHost.h"

namespace halvane::test {

namespace {

using Node = std::unique_ptr<TExpr>;

// Expected result of float overflow and of "/" by zero, which scripts get as a value and not as an
// error.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each node the fixture builds carries position 1, so the suffix can be fixed here. A helper that
// built nodes at other positions would break these comparisons.
std::string RuntimeError(const std::string& detail) {
  return "Runtimeerror: " + detail + " [Position 1]";
}

// The wrapper for functions with several patterns: args and patterns are written in the
// parenthesised form, with the patterns joined by "\n\r" (line feed first). The name is the
// registered upper-case one, even when the test calls "inc" or "setarray".
std::string DontFit(const std::string& args, const std::string& patterns, const std::string& name) {
  return RuntimeError("The arguments don't fit to a parameter pattern:\n\rArguments: " + args +
                      "\n\rParameter patterns:\n\r" + patterns + "\n\rFunction: " + name);
}

// Counts its calls; the given handler decides what a call does.
class TProbeFunc final : public TFunction {
 public:
  // The VOID result lets a probe stand as a statement in a loop or branch body. The action may be
  // null, in which case a call only counts.
  TProbeFunc(std::string_view name, std::function<void()> action)
      : TFunction(name, {}, VOID), action_(std::move(action)) {}
  // The count goes up before the action runs, so a call whose action throws EBreak or requests a
  // stop is still counted. The result variant is left untouched.
  void Eval(int, TExprList, Variant&) override {
    ++Calls;
    if (action_) action_();
  }
  // Runs on for as long as the probe lives, so several expectations on one probe check running
  // totals.
  int Calls = 0;

 private:
  // Handlers in the tests capture locals by reference, so no call may run after those locals are
  // gone.
  std::function<void()> action_;
};

// Builds call trees directly, without parsing source text: C, V and Element make the leaves, F
// makes the calls, and Value or Error evaluates the root. gtest creates a new fixture for each
// test, so variables, probes and stop flags do not carry over.
class ScriptFunctionsTest : public ::testing::Test {
 protected:
  // The C++ type of the argument picks the script type: C(5) is INTEGER, C(5.0) FLOAT, C("5")
  // STRING and C(true) BOOLEAN. Many tests hinge on this difference, since Round accepts C(5.0)
  // but rejects C(5).
  static Node C(Variant value) { return std::make_unique<TConstExpr>(std::move(value), 1); }

  // Adds a new, unassigned variable on each call, even for a name used before. The returned
  // reference stays valid as the list grows, because only the owning pointers move.
  TVariable& Variable(std::string_view name) {
    items_.push_back(std::make_unique<TVariable>(name));
    return *items_.back();
  }
  // A node belongs to one tree, so a variable that appears three times in a script needs three V
  // nodes, all pointing at the same TVariable.
  static Node V(TVariable& variable) { return std::make_unique<TVarExpr>(1, &variable); }
  // Takes one zero-based index for each dimension, in the order of the dimensions.
  static Node Element(TVariable& variable, std::initializer_list<int> indices) {
    auto element = std::make_unique<TArrayExpr>(1, &variable);
    for (int index : indices) element->AddIndex(C(index));
    return element;
  }

  // The fold over the comma operator adds the arguments from left to right, so they keep the order
  // written in the test. Names may be given in any case: "div" finds DIV.
  template <class... A>
  Node F(std::string_view name, A&&... args) {
    auto call = std::make_unique<TFuncExpr>(funcs, 1, name);
    (call->AddArg(std::move(args)), ...);
    return call;
  }
  // For argument lists whose length is set at run time. As a non-template it wins over the
  // variadic form for a moved vector; the vector has to be moved in, since its unique_ptr nodes
  // can't be copied.
  Node F(std::string_view name, std::vector<Node> args) {
    auto call = std::make_unique<TFuncExpr>(funcs, 1, name);
    for (Node& arg : args) call->AddArg(std::move(arg));
    return call;
  }

  // Exceptions pass through, so an unexpected script error fails the test and EXPECT_THROW can see
  // the control signals. For VOID calls the returned variant is ignored and only the side effects
  // count.
  static Variant Value(const Node& node) {
    Variant value;
    node->Eval(value);
    return value;
  }
  // Turns a failure into its text. A run that succeeds gives "(no error)", so a missing error
  // shows up as a plain mismatch.
  static std::string Error(const Node& node) {
    try {
      Variant value;
      node->Eval(value);
    } catch (const std::exception& error) {
      return error.what();
    }
    return "(no error)";
  }

  // A host command that counts its calls, registered as PROBE unless named.
  TProbeFunc& Probe(std::function<void()> action = nullptr, std::string_view name = "PROBE") {
    // The registry takes ownership and hands back the object just added, which is why the downcast
    // holds. The reference is usable only while the probe stays registered.
    return static_cast<TProbeFunc&>(funcs.Add(std::make_unique<TProbeFunc>(name, std::move(action))));
  }

  // Declared before funcs, so it is built first and destroyed last. Tests drive it through
  // onProcess and terminated.
  FakeScriptHost host;
  TFuncs funcs;

 private:
  // Owns the variables for the whole test, because the nodes hold bare pointers to them.
  std::vector<std::unique_ptr<TVariable>> items_;
};

}  // namespace

TEST_F(ScriptFunctionsTest, RegistersTheFortySevenInTheirOrder) {
  struct Registration {
    const char* name;
    // The outer list holds the alternative patterns, the inner one the argument types of a
    // pattern. {{}} is therefore one pattern without arguments, not an absence of patterns.
    std::vector<std::vector<int>> patterns;
    // ADD and MULT are not single types: "+" gives INTEGER, FLOAT or STRING depending on its
    // operands, and "*" INTEGER or FLOAT.
    int result;
  };
  // Types are sums of flags, as the messages in the later tests spell out: 1 VOID, 2 BOOLEAN, 4
  // INTEGER, 8 FLOAT, 16 STRING, 32 VAR, 64 ARRAY, 128 FUNC, 256 OPEN. So 44 = 32+8+4 is VAR
  // INTEGER/FLOAT, and 284 = 256+16+8+4 is an open list of integers, floats and strings.
  const std::vector<Registration> expected = {
      {"SCRIPT", {{415}}, VOID},
      {"BEGIN", {{415}}, VOID},
      {"SET", {{63, 31}}, VOID},
      {"SETARRAY", {{33, 4, 4, 260}, {126, 4}}, VOID},
      {"TYPE", {{63}}, INTEGER},
      {"EXIT", {{}}, VOID},
      {"BREAK", {{}}, VOID},
      {"CONTINUE", {{}}, VOID},
      {"IF", {{2, 159}, {2}}, VOID},
      {"ELSE", {{2, 159, 159}, {2, 159}}, VOID},
      {"WHILE", {{130, 415}, {2, 415}}, VOID},
      {"REPEAT", {{130, 415}, {2, 415}}, VOID},
      {"FOR", {{37, 4, 4, 4, 415}}, VOID},
      {">", {{12, 12}, {16, 16}, {2, 2}}, BOOLEAN},
      {"<", {{12, 12}, {16, 16}, {2, 2}}, BOOLEAN},
      {"=", {{12, 12}, {16, 16}, {2, 2}}, BOOLEAN},
      {"<>", {{12, 12}, {16, 16}, {2, 2}}, BOOLEAN},
      {">=", {{12, 12}, {16, 16}, {2, 2}}, BOOLEAN},
      {"<=", {{12, 12}, {16, 16}, {2, 2}}, BOOLEAN},
      {"NOT", {{2}}, BOOLEAN},
      {"AND", {{2, 2}}, BOOLEAN},
      {"OR", {{2, 2}}, BOOLEAN},
      {"XOR", {{2, 2}}, BOOLEAN},
      {"~", {{12}}, MULT},
      {"+", {{12, 12}, {16, 16}}, ADD},
      {"-", {{12, 12}}, MULT},
      {"*", {{12, 12}}, MULT},
      {"/", {{12, 12}}, FLOAT},
      {"DIV", {{4, 4}}, INTEGER},
      {"MOD", {{4, 4}}, INTEGER},
      {"INC", {{44}, {44, 12}}, VOID},
      {"DEC", {{44}, {44, 12}}, VOID},
      {"ROUND", {{8}}, INTEGER},
      {"TRUNC", {{8}}, INTEGER},
      {"INT", {{8}}, FLOAT},
      {"FRAC", {{8}}, FLOAT},
      {"LENGTH", {{95}, {16}}, INTEGER},
      {"INSERT", {{16, 48, 4}}, VOID},
      {"DELETE", {{48, 4, 4}}, VOID},
      {"COPY", {{16, 4, 4}}, STRING},
      {"POS", {{16, 16}}, INTEGER},
      {"STRTOINT", {{16}}, INTEGER},
      {"INTTOSTR", {{4}}, STRING},
      {"FORMAT", {{16, 284}}, STRING},
      {"NOW", {{}}, FLOAT},
      {"FORMATDATETIME", {{16, 8}}, STRING},
      {"COPYRIGHT", {{}}, STRING},
  };
  const auto& list = funcs.FunctionList();
  // Has to be an ASSERT: the loop indexes both lists with one counter and would run past the end
  // of a shorter registry.
  ASSERT_EQ(list.size(), expected.size());
  // Entries are compared by index, so a new built-in needs its row at the same place as its
  // registration.
  for (size_t i = 0; i < expected.size(); ++i) {
    const TFunction& function = *list[i];
    EXPECT_EQ(function.Name(), expected[i].name) << i;
    EXPECT_EQ(function.ResultType(), expected[i].result) << expected[i].name;
    // Stops the test on a mismatch, as the inner loop indexes the function's patterns by the
    // expected count.
    ASSERT_EQ(function.Patterns().size(), expected[i].patterns.size()) << expected[i].name;
    for (size_t p = 0; p < expected[i].patterns.size(); ++p) {
      const std::span<const int> items = function.Patterns()[p]->Items();
      // A span has no equality operator, so the items are copied into a vector first.
      EXPECT_EQ(std::vector<int>(items.begin(), items.end()), expected[i].patterns[p])
          << expected[i].name << p;
    }
  }
}

TEST_F(ScriptFunctionsTest, ArithmeticGivesIntegersFloatsAndStrings) {
  struct ArithmeticCase {
    const char* op;
    Variant a, b, expected;
  };
  const int32_t max = std::numeric_limits<int32_t>::max();
  const int32_t min = std::numeric_limits<int32_t>::min();
  // Integer results keep the low 32 bits: 65536 * 65536 is 2^32 and leaves 0, and 100000 * 100000
  // = 10^10 leaves 10^10 - 2 * 2^32 = 1410065408. "/" gives a float even for two integers. "div"
  // cuts towards zero and "mod" takes the sign of the left operand, so -7 gives -3 and -1, while 7
  // mod -2 gives 1.
  const ArithmeticCase cases[] = {
      {"+", 2, 3, 5},       {"+", max, 1, min},  // wraps around
      {"-", min, 1, max},   {"*", 65536, 65536, 0},    {"*", 100000, 100000, 1410065408},
      {"-", 10, 4, 6},      {"+", 1, 0.5, 1.5},        {"*", 1.5, 2, 3.0},
      {"-", 2, 0.5, 1.5},   {"+", 1e308, 1e308, kInf}, {"+", "ab", "cd", "abcd"},
      {"+", "", "", ""},    {"/", 7, 2, 3.5},          {"/", 1, 0, kInf},
      {"/", -1, 0, -kInf},  {"/", 6, 3, 2.0},          {"div", 7, 2, 3},
      {"div", -7, 2, -3},   {"mod", -7, 2, -1},        {"mod", 7, -2, 1},
      {"div", min, 1, min},
  };
  for (const ArithmeticCase& c : cases) {
    const Variant value = Value(F(c.op, C(c.a), C(c.b)));
    EXPECT_EQ(value, c.expected) << c.op << " " << TypeName(TypeOfValue(c.a)) << " "
                                 << TypeName(TypeOfValue(c.b));
  }
  // The sum is formed in extended precision and then rounded to a double:
  // 1 + (2^-53 + 2^-105) rounds to 1 + 2^-53 first, a tie that goes to 1.
  // Plain double arithmetic would give 1 + 2^-52.
  const double justAboveHalf = std::ldexp(1.0 + std::ldexp(1.0, -52), -53);
  EXPECT_EQ(Value(F("+", C(1.0), C(justAboveHalf))), Variant(1.0));
  // Guards the premise of the line above: plain double addition has to give something other than
  // 1, or that check could not tell the two roundings apart.
  EXPECT_NE(1.0 + justAboveHalf, 1.0);
  // NaN equals nothing, itself included, so these results need isnan instead of EXPECT_EQ.
  EXPECT_TRUE(std::isnan(Value(F("/", C(0), C(0))).AsFloat()));
  EXPECT_TRUE(std::isnan(Value(F("-", C(kInf), C(kInf))).AsFloat()));
}

TEST_F(ScriptFunctionsTest, UnaryMinusNegates) {
  EXPECT_EQ(Value(F("~", C(5))), Variant(-5));
  // The smallest integer has no positive counterpart in 32 bits, so its negation wraps back to
  // itself.
  EXPECT_EQ(Value(F("~", C(std::numeric_limits<int32_t>::min()))),
            Variant(std::numeric_limits<int32_t>::min()));
  EXPECT_EQ(Value(F("~", C(2.5))), Variant(-2.5));
  // -0.0 compares equal to 0.0, so only the sign bit shows that zero was negated.
  EXPECT_TRUE(std::signbit(Value(F("~", C(0.0))).AsFloat()));
}

TEST_F(ScriptFunctionsTest, IntegerDivisionErrors) {
  // Unlike "/", which gives an infinity for 1 / 0, the integer operators raise an error.
  EXPECT_EQ(Error(F("div", C(5), C(0))), RuntimeError("Division by zero"));
  EXPECT_EQ(Error(F("mod", C(5), C(0))), RuntimeError("Division by zero"));
  // The quotient would be 2147483648, one more than the largest integer. "mod" reports the same
  // overflow, although its mathematical remainder is 0.
  EXPECT_EQ(Error(F("div", C(std::numeric_limits<int32_t>::min()), C(-1))), RuntimeError("Integer overflow"));
  EXPECT_EQ(Error(F("mod", C(std::numeric_limits<int32_t>::min()), C(-1))), RuntimeError("Integer overflow"));
  // DIV has a single pattern, so the message can name the offending argument. "+" below has two,
  // so its message lists the argument types and both patterns.
  EXPECT_EQ(Error(F("div", C(5.0), C(1))),
            RuntimeError("Function DIV expects type INTEGER instead of type FLOAT at argument 1"));
  EXPECT_EQ(Error(F("+", C("a"), C(1))),
            DontFit("(STRING, INTEGER)", "(INTEGER/FLOAT, INTEGER/FLOAT)\n\r(STRING, STRING)", "+"));
}

TEST_F(ScriptFunctionsTest, ComparisonsByKind) {
  struct CompareCase {
    Variant a, b;
    // Expected results of > < = <> >= <=.
    bool greater, less, equal;
  };
  // Integers and floats compare by value, so 2 equals 2.0. Strings compare by character code, with
  // a prefix counting as smaller: "B" (66) is below "a" (97), and code 0xE9 (233) is above "z"
  // (122), which signed characters would reverse.
  const CompareCase cases[] = {
      {1, 2, false, true, false},         {-1, std::numeric_limits<int32_t>::min(), true, false, false},
      {2, 2.0, false, false, true},       {2, 2.5, false, true, false},
      {0.1, 0.1, false, false, true},     {"abc", "abd", false, true, false},
      {"ab", "abc", false, true, false},  {"B", "a", false, true, false},
      {"\xE9", "z", true, false, false},  // unsigned character codes
      {"", "", false, false, true},       {true, false, true, false, false},
      {false, false, false, false, true},
  };
  for (const CompareCase& c : cases) {
    // Derives the six results from three flags, in the same order as ops. The derivation does not
    // hold for NaN, which is neither equal, less nor greater, so NaN has its own checks below.
    const bool expected[] = {c.greater, c.less, c.equal, !c.equal, c.greater || c.equal, c.less || c.equal};
    const char* ops[] = {">", "<", "=", "<>", ">=", "<="};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(Value(F(ops[i], C(c.a), C(c.b))), Variant(expected[i]))
          << ops[i] << " " << TypeName(TypeOfValue(c.a));
    }
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Value(F("=", C(nan), C(nan))), Variant(false));
  EXPECT_EQ(Value(F("<>", C(nan), C(nan))), Variant(true));
  EXPECT_EQ(Value(F("<=", C(nan), C(1))), Variant(false));
  // A string never matches a number.
  const std::string patterns = "(INTEGER/FLOAT, INTEGER/FLOAT)\n\r(STRING, STRING)\n\r(BOOLEAN, BOOLEAN)";
  EXPECT_EQ(Error(F("=", C("1"), C(1))), DontFit("(STRING, INTEGER)", patterns, "="));
  EXPECT_EQ(Error(F("<", C(true), C(1))), DontFit("(BOOLEAN, INTEGER)", patterns, "<"));
}

// There is no short circuit, so a left operand can't guard the right one: (n <> 0) and (10 div n >
// 1) fails with a division by zero when n is 0.
TEST_F(ScriptFunctionsTest, LogicEvaluatesBothOperands) {
  for (bool a : {false, true}) {
    for (bool b : {false, true}) {
      EXPECT_EQ(Value(F("and", C(a), C(b))), Variant(a && b));
      EXPECT_EQ(Value(F("or", C(a), C(b))), Variant(a || b));
      EXPECT_EQ(Value(F("xor", C(a), C(b))), Variant(a != b));
    }
    EXPECT_EQ(Value(F("not", C(a))), Variant(!a));
  }
  // The right operand of a false AND is still evaluated, with its errors.
  EXPECT_EQ(Error(F("and", C(false), F("=", F("div", C(1), C(0)), C(1)))), RuntimeError("Division by zero"));
  EXPECT_EQ(Error(F("or", C(true), F("=", F("div", C(1), C(0)), C(1)))), RuntimeError("Division by zero"));
}

TEST_F(ScriptFunctionsTest, RoundingFunctions) {
  struct RoundCase {
    double value;
    int32_t round, trunc;
    double integral, fraction;
  };
  // Round sends halves to the even neighbour (2.5 to 2, 3.5 to 4), while Trunc and Int cut towards
  // zero. The value just below 0.5 would come out as 1 if rounding were done by adding 0.5 and
  // cutting. For large values the low 32 bits remain: 4294967301 = 2^32 + 5 gives 5, and 2^31
  // reads as the smallest integer.
  const RoundCase cases[] = {
      {2.5, 2, 2, 2.0, 0.5},
      {3.5, 4, 3, 3.0, 0.5},
      {-2.5, -2, -2, -2.0, -0.5},
      {-3.5, -4, -3, -3.0, -0.5},
      {-3.7, -4, -3, -3.0, -3.7 - -3.0},
      {0.49999999999999994, 0, 0, 0.0, 0.49999999999999994},
      {2147483648.0, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(), 2147483648.0,
       0.0},
      {4294967301.0, 5, 5, 4294967301.0, 0.0},  // the low 32 bits of the 64-bit result
      {1e300, 0, 0, 1e300, 0.0},
  };
  for (const RoundCase& c : cases) {
    EXPECT_EQ(Value(F("Round", C(c.value))), Variant(c.round)) << c.value;
    EXPECT_EQ(Value(F("Int", C(c.value))), Variant(c.integral)) << c.value;
    EXPECT_EQ(Value(F("Frac", C(c.value))), Variant(c.fraction)) << c.value;
    // Leaves out 1e300, which is beyond the 64-bit range and makes Trunc raise an error; the loop
    // below covers it.
    if (std::fabs(c.value) < 9.2e18) {
      EXPECT_EQ(Value(F("Trunc", C(c.value))), Variant(c.trunc)) << c.value;
    }
  }
  // Round gives 0 for infinity and NaN, where Trunc raises an error.
  EXPECT_EQ(Value(F("Round", C(kInf))), Variant(0));
  EXPECT_EQ(Value(F("Round", C(std::numeric_limits<double>::quiet_NaN()))), Variant(0));
  // 9.3e18 lies just above 2^63, about 9.22e18, so it tests the edge of the 64-bit range.
  for (double bad : {1e300, kInf, -kInf, std::numeric_limits<double>::quiet_NaN(), 9.3e18}) {
    EXPECT_EQ(Error(F("Trunc", C(bad))), RuntimeError("Invalid floating point operation")) << bad;
  }
  // Works out the expected value as the low half of the 64-bit integer. Going through unsigned
  // types makes dropping the upper bits well defined.
  EXPECT_EQ(Value(F("Trunc", C(-9.2e18))), Variant(static_cast<int32_t>(static_cast<uint32_t>(
                                               static_cast<uint64_t>(static_cast<int64_t>(-9.2e18))))));
  // An INTEGER argument is not widened to FLOAT here.
  EXPECT_EQ(Error(F("Round", C(5))),
            RuntimeError("Function ROUND expects type FLOAT instead of type INTEGER at argument 1"));
}

TEST_F(ScriptFunctionsTest, StringFunctions) {
  // Positions count from 1, so index 2 and count 3 take "ell".
  EXPECT_EQ(Value(F("copy", C("hello"), C(2), C(3))), Variant("ell"));
  // An index below 1 is treated as 1 and does not shorten the count: index 0 with count 2 gives
  // "he", not "h".
  EXPECT_EQ(Value(F("copy", C("hello"), C(0), C(2))), Variant("he"));
  EXPECT_EQ(Value(F("copy", C("hello"), C(-5), C(2))), Variant("he"));
  EXPECT_EQ(Value(F("copy", C("hello"), C(9), C(2))), Variant(""));
  EXPECT_EQ(Value(F("copy", C("hello"), C(6), C(2))), Variant(""));
  EXPECT_EQ(Value(F("copy", C("hello"), C(4), C(100))), Variant("lo"));
  EXPECT_EQ(Value(F("copy", C("hello"), C(2), C(-1))), Variant(""));
  // Index plus count would exceed a 32-bit integer, so the count has to be limited by the
  // characters left and not by a plain sum.
  EXPECT_EQ(Value(F("copy", C("hello"), C(2), C(std::numeric_limits<int32_t>::max()))), Variant("ello"));
  EXPECT_EQ(Value(F("pos", C("l"), C("hello"))), Variant(3));
  EXPECT_EQ(Value(F("pos", C("lo"), C("hello"))), Variant(4));
  EXPECT_EQ(Value(F("pos", C("x"), C("hello"))), Variant(0));
  // An empty search string counts as not found, and 0 is the answer for that since positions start
  // at 1.
  EXPECT_EQ(Value(F("pos", C(""), C("hello"))), Variant(0));
  EXPECT_EQ(Value(F("pos", C("hello!"), C("hello"))), Variant(0));
  EXPECT_EQ(Value(F("length", C(""))), Variant(0));
  EXPECT_EQ(Value(F("length", C("abc"))), Variant(3));
  EXPECT_EQ(Value(F("IntToStr", C(-42))), Variant("-42"));
  // Leading blanks are skipped and "$" marks hexadecimal: 1F is 16 + 15 = 31.
  EXPECT_EQ(Value(F("StrToInt", C(" $1F"))), Variant(31));
  EXPECT_EQ(Error(F("StrToInt", C("12x"))), RuntimeError("'12x' is not a valid integer value"));
}

TEST_F(ScriptFunctionsTest, InsertAndDeleteChangeTheVariable) {
  struct EditCase {
    const char* op;
    const char* start;
    Variant a, b;
    const char* expected;
  };
  // insert(source, target, index) and delete(target, index, count).
  const EditCase cases[] = {
      {"insert", "hello", "XY", 1, "XYhello"},
      {"insert", "hello", "XY", 3, "heXYllo"},
      {"insert", "hello", "XY", 0, "XYhello"},
      {"insert", "hello", "XY", -9, "XYhello"},
      {"insert", "hello", "XY", 6, "helloXY"},
      {"insert", "hello", "XY", 99, "helloXY"},
      {"insert", "hello", "", 2, "hello"},
      {"insert", "", "ab", 1, "ab"},
      {"delete", "hello", 2, 10, "h"},
      {"delete", "hello", 2, 2, "hlo"},
      {"delete", "hello", 1, 5, ""},
      {"delete", "hello", 0, 2, "hello"},
      {"delete", "hello", 6, 1, "hello"},
      {"delete", "hello", 2, 0, "hello"},
      {"delete", "hello", 2, -1, "hello"},
      {"delete", "hello", 5, std::numeric_limits<int32_t>::max(), "hell"},
  };
  // The two treat a bad index differently: insert clamps it, so -9 goes to the front and 99 to the
  // end, while delete with index 0 or 6 on "hello" removes nothing. A count beyond the end stops
  // at the last character, even the largest integer.
  for (const EditCase& c : cases) {
    TVariable& s = Variable("S");
    s.SetValue(c.start);
    // The variable is the second argument of insert but the first of delete. Both edit it in
    // place, so the check reads s.Value and not a returned value.
    if (std::string_view(c.op) == "insert") {
      Value(F("insert", C(c.a), V(s), C(c.b)));
    } else {
      Value(F("delete", V(s), C(c.a), C(c.b)));
    }
    EXPECT_EQ(s.Value, Variant(c.expected)) << c.op << " " << c.start;
  }
  TVariable& n = Variable("N");
  n.SetValue(1);
  EXPECT_EQ(
      Error(F("delete", V(n), C(1), C(1))),
      RuntimeError("Function DELETE expects type VAR STRING instead of type VAR INTEGER at argument 1"));
}

TEST_F(ScriptFunctionsTest, SetAndType) {
  TVariable& x = Variable("X");
  // 33 is VAR (32) plus VOID (1), a variable that has no value yet.
  EXPECT_EQ(Value(F("Type", V(x))), Variant(33));
  // The first assignment fixes the variable's type. After it Type gives 40, VAR (32) plus FLOAT
  // (8), and even an INTEGER is refused, with the old value kept.
  Value(F("Set", V(x), C(2.5)));
  EXPECT_EQ(x.Value, Variant(2.5));
  EXPECT_EQ(Value(F("Type", V(x))), Variant(40));
  EXPECT_EQ(Error(F("Set", V(x), C(1))),
            RuntimeError("Variable X expects type FLOAT instead of type INTEGER."));
  EXPECT_EQ(x.Value, Variant(2.5));
  EXPECT_EQ(Error(F("Set", C(1), C(1))),
            RuntimeError(
                "Function SET expects type VAR VOID/INTEGER/FLOAT/STRING/BOOLEAN instead of type INTEGER at "
                "argument 1"));
}

TEST_F(ScriptFunctionsTest, SetArrayCreatesAndResizes) {
  TVariable& a = Variable("A");
  // The arguments after the element type are dimension sizes: 3 and 4 make 3 * 4 = 12 elements,
  // with flat indices 0 to 11.
  Value(F("SetArray", V(a), C(INTEGER), C(3), C(4)));
  // 100 is ARRAY (64) plus VAR (32) plus INTEGER (4). An element expression reports the same
  // number two lines on, with the ARRAY flag still set.
  EXPECT_EQ(Value(F("Type", V(a))), Variant(100));
  EXPECT_EQ(Value(F("length", V(a))), Variant(3));
  EXPECT_EQ(Value(F("Type", Element(a, {0, 0}))), Variant(100));
  EXPECT_EQ(a.Value.AsArray().ElementCount(), 12u);
  EXPECT_EQ(a.Value.AsArray().Element(11), Variant(0));

  // A second creation fits no pattern; resizing changes the last dimension.
  EXPECT_EQ(
      Error(F("SetArray", V(a), C(INTEGER), C(3))),
      DontFit(
          "(ARRAY VAR INTEGER, INTEGER, INTEGER)",
          "(VAR VOID, INTEGER, INTEGER, INTEGER OPEN)\n\r(ARRAY VAR INTEGER/FLOAT/STRING/BOOLEAN, INTEGER)",
          "SETARRAY"));
  // The last dimension grows from 4 to 6, so its high bound is 5, while the first stays at 0 to 2.
  Value(F("SetArray", V(a), C(6)));
  EXPECT_EQ(a.Value.AsArray().HighBound(1), 5);
  EXPECT_EQ(a.Value.AsArray().HighBound(0), 2);
  // Size 0 is allowed and leaves an array without elements; only negative sizes are refused.
  Value(F("SetArray", V(a), C(0)));
  EXPECT_EQ(a.Value.AsArray().ElementCount(), 0u);
  EXPECT_EQ(Error(F("SetArray", V(a), C(-1))), RuntimeError("Error creating variant array"));
  EXPECT_EQ(Error(F("SetArray", V(a), C(std::numeric_limits<int32_t>::min()))),
            RuntimeError("Error creating variant array"));

  struct KindCase {
    int kind;
    Variant element;
  };
  // New elements start with the zero value of their type. Each round needs a fresh variable, as
  // one that already holds an array no longer fits the creating pattern.
  for (const KindCase& c :
       {KindCase{BOOLEAN, false}, KindCase{INTEGER, 0}, KindCase{FLOAT, 0.0}, KindCase{STRING, ""}}) {
    TVariable& b = Variable("B");
    Value(F("SetArray", V(b), C(c.kind), C(2)));
    EXPECT_EQ(b.Value.AsArray().Element(1), c.element) << c.kind;
    EXPECT_EQ(Value(F("Type", V(b))), Variant(VAR | ARRAY | c.kind));
  }
  TVariable& empty = Variable("E");
  Value(F("SetArray", V(empty), C(FLOAT), C(0)));
  EXPECT_EQ(Value(F("length", V(empty))), Variant(0));

  struct BadCase {
    int kind;
    int size;
    const char* message;
  };
  const BadCase bad[] = {
      {1, 3, "Bad array type! (VOID) Only basic types allowed."},
      {0, 3, "Bad array type! () Only basic types allowed."},
      {6, 3, "Bad array type! (INTEGER/BOOLEAN) Only basic types allowed."},
      {68, 3, "Bad array type! (ARRAY INTEGER) Only basic types allowed."},
      {INTEGER, -1, "Error creating variant array"},
  };
  // The kind must be exactly one basic type: 6 = 4 + 2 names two, and 68 = 64 + 4 is already an
  // array. After a failure the variable is still unassigned.
  for (const BadCase& c : bad) {
    TVariable& v = Variable("V");
    EXPECT_EQ(Error(F("SetArray", V(v), C(c.kind), C(c.size))), RuntimeError(c.message)) << c.kind;
    EXPECT_EQ(v.TypeFlags, VAR | VOID);
  }
  std::vector<Node> many;
  TVariable& deep = Variable("D");
  many.push_back(V(deep));
  many.push_back(C(INTEGER));
  // All 65 sizes are 1, so the array would hold a single element; it is the number of dimensions
  // that gets refused.
  for (int i = 0; i < 65; ++i) many.push_back(C(1));
  EXPECT_EQ(Error(F("SetArray", std::move(many))), RuntimeError("Error creating variant array"));
}

TEST_F(ScriptFunctionsTest, LengthOfAnElement) {
  TVariable& s = Variable("S");
  Value(F("SetArray", V(s), C(STRING), C(2)));
  s.Value.MutableArray().SetElement(1, Variant("four"));
  // Gives the length of the string in the element, 4, and not the array size, 2.
  EXPECT_EQ(Value(F("length", Element(s, {1}))), Variant(4));
  TVariable& n = Variable("N");
  Value(F("SetArray", V(n), C(INTEGER), C(2)));
  // An integer element passes the pattern check and fails only during evaluation, hence a message
  // that names neither function nor argument.
  EXPECT_EQ(Error(F("length", Element(n, {0}))), RuntimeError("Invalid variant operation"));
}

TEST_F(ScriptFunctionsTest, IncAndDecKeepTheVariableType) {
  TVariable& i = Variable("I");
  i.SetValue(5);
  Value(F("inc", V(i)));
  EXPECT_EQ(i.Value, Variant(6));
  Value(F("dec", V(i), C(10)));
  EXPECT_EQ(i.Value, Variant(-4));
  TVariable& f = Variable("F");
  f.SetValue(1.0);
  Value(F("inc", V(f), C(0.5)));
  EXPECT_EQ(f.Value, Variant(1.5));
  // A FLOAT variable takes an INTEGER step: 1.5 - 2 = -0.5.
  Value(F("dec", V(f), C(2)));
  EXPECT_EQ(f.Value, Variant(-0.5));

  i.SetValue(std::numeric_limits<int32_t>::max());
  // Unlike "+", which wraps, inc past the largest integer yields a FLOAT. The INTEGER variable
  // refuses it and keeps its old value.
  EXPECT_EQ(Error(F("inc", V(i))), RuntimeError("Variable I expects type INTEGER instead of type FLOAT."));
  EXPECT_EQ(i.Value, Variant(std::numeric_limits<int32_t>::max()));
  i.SetValue(std::numeric_limits<int32_t>::min());
  EXPECT_EQ(Error(F("dec", V(i))), RuntimeError("Variable I expects type INTEGER instead of type FLOAT."));
  i.SetValue(1);
  EXPECT_EQ(Error(F("inc", V(i), C(0.5))),
            RuntimeError("Variable I expects type INTEGER instead of type FLOAT."));
  TVariable& empty = Variable("E");
  // An unassigned variable fits neither pattern, so inc does not treat it as 0.
  EXPECT_EQ(Error(F("inc", V(empty))),
            DontFit("(VAR VOID)", "(VAR INTEGER/FLOAT)\n\r(VAR INTEGER/FLOAT, INTEGER/FLOAT)", "INC"));
}

TEST_F(ScriptFunctionsTest, IfAndElseRunTheirBranch) {
  TProbeFunc& probe = Probe();
  // The branch is handed over as an unevaluated call, so it runs only when If decides to evaluate
  // it.
  Value(F("If", C(true), F("PROBE")));
  EXPECT_EQ(probe.Calls, 1);
  Value(F("If", C(false), F("PROBE")));
  Value(F("If", C(true)));
  EXPECT_EQ(probe.Calls, 1);
  TVariable& x = Variable("X");
  // Builds a new tree for each condition. x is cleared before each run, so the text found
  // afterwards must come from that run.
  auto ifElse = [&](bool condition) {
    return F("Else", C(condition), F("Set", V(x), C("then")), F("Set", V(x), C("else")));
  };
  x.Clear();
  Value(ifElse(true));
  EXPECT_EQ(x.Value, Variant("then"));
  x.Clear();
  Value(ifElse(false));
  EXPECT_EQ(x.Value, Variant("else"));
  // With only one branch given, a false condition does nothing.
  Value(F("Else", C(false), F("PROBE")));
  EXPECT_EQ(probe.Calls, 1);
  Value(F("Else", C(true), F("PROBE")));
  EXPECT_EQ(probe.Calls, 2);
  EXPECT_EQ(Error(F("If", C(1), F("PROBE"))),
            DontFit("(INTEGER, FUNC VOID)", "(BOOLEAN, FUNC VOID/INTEGER/FLOAT/STRING/BOOLEAN)\n\r(BOOLEAN)",
                    "IF"));
}

TEST_F(ScriptFunctionsTest, ExitBreakAndContinueAreSignals) {
  // Leaving a block or loop is done by throwing. With no loop around them the signals reach the
  // caller.
  EXPECT_THROW(Value(F("exit")), EExit);
  EXPECT_THROW(Value(F("break")), EBreak);
  EXPECT_THROW(Value(F("continue")), EContinue);
  EXPECT_EQ(Error(F("exit", C(1))), RuntimeError("Too many arguments for function EXIT!"));
}

TEST_F(ScriptFunctionsTest, ForCountsAndLeavesTheVariableBeyondTheEnd) {
  struct ForCase {
    int start, end, step;
    int iterations, after;
  };
  // The sign of step sets the direction. An empty range still assigns the start value, so 3 to 1
  // with step 1 leaves 3; a completed loop leaves the first value beyond the end, so 3 to 1 with
  // step -1 leaves 0.
  const ForCase cases[] = {
      {1, 3, 1, 3, 4}, {3, 1, 1, 0, 3}, {3, 1, -1, 3, 0}, {1, 3, -1, 0, 1}, {5, 5, 1, 1, 6}, {5, 5, -1, 1, 4},
  };
  for (const ForCase& c : cases) {
    TProbeFunc& probe = Probe();
    TVariable& i = Variable("I");
    Value(F("For", V(i), C(c.start), C(c.end), C(c.step), F("PROBE")));
    EXPECT_EQ(probe.Calls, c.iterations) << c.start << ".." << c.end;
    EXPECT_EQ(i.Value, Variant(c.after)) << c.start << ".." << c.end;
    // The next round registers PROBE again, with its count back at 0.
    funcs.Remove(&probe);
  }
}

TEST_F(ScriptFunctionsTest, ForBodySeesAndChangesTheVariable) {
  TVariable& i = Variable("I");
  TVariable& sum = Variable("SUM");
  sum.SetValue(0);
  // FOR i := 1 TO 10 DO BEGIN sum := sum + i; i := i + 1 END: the body's step adds to the loop's.
  Value(F("For", V(i), C(1), C(10), C(1), F("Set", V(sum), F("+", V(sum), V(i))),
          F("Set", V(i), F("+", V(i), C(1)))));
  // The body sees 1, 3, 5, 7 and 9; after the last one i goes to 10 in the body and to 11 in the
  // loop's own step.
  EXPECT_EQ(sum.Value, Variant(1 + 3 + 5 + 7 + 9));
  EXPECT_EQ(i.Value, Variant(11));

  // The range is read once: changing the end variable in the body does not matter.
  TVariable& j = Variable("J");
  TVariable& last = Variable("LAST");
  last.SetValue(3);
  TProbeFunc& probe = Probe();
  Value(F("For", V(j), V(last), F("+", V(last), C(0)), C(1), F("Set", V(last), C(100)), F("PROBE")));
  EXPECT_EQ(probe.Calls, 1);  // start was 3, end 3
}

TEST_F(ScriptFunctionsTest, ForStepsPastTheLargestIntegerIntoAnError) {
  TVariable& i = Variable("I");
  TProbeFunc& probe = Probe();
  const int32_t max = std::numeric_limits<int32_t>::max();
  // The body runs for max - 1 and max, and only the step after that fails, since max + 1 becomes a
  // FLOAT. A loop up to the largest integer therefore does its work and then ends in an error.
  EXPECT_EQ(Error(F("For", V(i), C(max - 1), C(max), C(1), F("PROBE"))),
            RuntimeError("Variable I expects type INTEGER instead of type FLOAT."));
  EXPECT_EQ(probe.Calls, 2);
  EXPECT_EQ(i.Value, Variant(max));
}

TEST_F(ScriptFunctionsTest, LoopsHandleBreakAndContinue) {
  TVariable& i = Variable("I");
  TVariable& n = Variable("N");
  n.SetValue(0);
  // FOR i := 1 TO 10 DO BEGIN IF i = 3 THEN continue; IF i = 6 THEN break; inc(n) END
  Value(F("For", V(i), C(1), C(10), C(1), F("If", F("=", V(i), C(3)), F("continue")),
          F("If", F("=", V(i), C(6)), F("break")), F("inc", V(n))));
  // Counts 1, 2, 4 and 5: continue skips the inc at 3, and break ends the loop at 6.
  EXPECT_EQ(n.Value, Variant(4));
  EXPECT_EQ(i.Value, Variant(6));  // break does not step

  // WHILE i < 20 DO BEGIN inc(i); IF i mod 2 = 0 THEN continue; inc(n) END
  n.SetValue(0);
  i.SetValue(0);
  Value(F("While", F("<", V(i), C(20)), F("inc", V(i)),
          F("If", F("=", F("mod", V(i), C(2)), C(0)), F("continue")), F("inc", V(n))));
  // One count for each odd i from 1 to 19; continue skips the even ones.
  EXPECT_EQ(n.Value, Variant(10));
  EXPECT_EQ(i.Value, Variant(20));

  // REPEAT inc(i); IF i = 25 THEN break UNTIL FALSE
  Value(F("Repeat", C(false), F("inc", V(i)), F("If", F("=", V(i), C(25)), F("break"))));
  // i comes in as 20 from the loop above, and break is the only way out, since the condition is
  // constantly false.
  EXPECT_EQ(i.Value, Variant(25));

  // REPEAT inc(i); continue; inc(n) UNTIL i >= 30: continue still tests the condition.
  n.SetValue(0);
  Value(F("Repeat", F(">=", V(i), C(30)), F("inc", V(i)), F("continue"), F("inc", V(n))));
  EXPECT_EQ(i.Value, Variant(30));
  EXPECT_EQ(n.Value, Variant(0));

  // An error ends the loop and passes through.
  EXPECT_EQ(Error(F("While", C(true), F("div", C(1), C(0)))), RuntimeError("Division by zero"));
  // Loops consume break and continue, but let exit through to end the enclosing run.
  EXPECT_THROW(Value(F("While", C(true), F("exit"))), EExit);
}

TEST_F(ScriptFunctionsTest, ConditionsThatAreNoCallsAreReadOnce) {
  TVariable& stop = Variable("STOP");
  stop.SetValue(false);
  TProbeFunc& probe = Probe();
  // WHILE NOT stop DO stop := true runs once.
  Value(F("While", F("not", V(stop)), F("Set", V(stop), C(true)), F("PROBE")));
  // NOT is a call, so it is evaluated again before each round. The first round still finishes
  // after stop is set, which gives one PROBE call.
  EXPECT_EQ(probe.Calls, 1);

  // WHILE b DO b := false, with b true, keeps the value b had at the start.
  TVariable& b = Variable("B");
  // A bare variable is not a call: its value is read once, so clearing b in the body does not end
  // the loop.
  b.SetValue(true);
  int calls = 0;
  Probe(
      [&] {
        // The only way out of this loop; the count of 50 shows that it kept running after b became
        // false.
        if (++calls == 50) throw EBreak();
      },
      "COUNTER");
  Value(F("While", V(b), F("Set", V(b), C(false)), F("COUNTER")));
  EXPECT_EQ(calls, 50);
  EXPECT_EQ(b.Value, Variant(false));
}

TEST_F(ScriptFunctionsTest, RepeatRunsTheBodyBeforeTheTest) {
  TProbeFunc& probe = Probe();
  Value(F("Repeat", C(true), F("PROBE")));
  EXPECT_EQ(probe.Calls, 1);
  TVariable& i = Variable("I");
  i.SetValue(0);
  Value(F("Repeat", F("=", V(i), C(5)), F("inc", V(i)), F("PROBE")));
  // One call from the loop above plus five here, while i goes from 1 to 5.
  EXPECT_EQ(probe.Calls, 6);
}

TEST_F(ScriptFunctionsTest, EmptyLoopsStopWhenTheApplicationTerminates) {
  // WHILE TRUE DO ; and REPEAT UNTIL FALSE make no call inside; they still
  // let messages through, and a close request among them stops the run.
  int rounds = 0;
  // Takes the place of a user closing the application: the flag is set while messages are being
  // processed, as the loop has no body call that could do it.
  host.onProcess = [&] {
    if (++rounds == 1000) host.terminated = true;
  };
  EXPECT_EQ(Error(F("While", C(true))), RuntimeError("Script stopped."));
  EXPECT_GE(rounds, 1000);
  // Both must be reset, or the Repeat loop would find the host already terminated.
  host.terminated = false;
  rounds = 0;
  EXPECT_EQ(Error(F("Repeat", C(false))), RuntimeError("Script stopped."));
  EXPECT_GE(rounds, 1000);

  // FOR with an empty body over a long range, stopped by a stop request.
  rounds = 0;
  host.terminated = false;
  // Uses the registry's stop request instead of host termination; both end in the same message.
  host.onProcess = [&] {
    if (++rounds == 500) funcs.SetStopRequested(true);
  };
  TVariable& i = Variable("I");
  EXPECT_EQ(Error(F("For", V(i), C(1), C(std::numeric_limits<int32_t>::max()), C(1))),
            RuntimeError("Script stopped."));
  // The request comes at message round 500, so a counter below 1000 shows that messages are
  // processed at least about every second step.
  EXPECT_LT(i.Value.AsInteger(), 1000);
}

TEST_F(ScriptFunctionsTest, BlockingLoopsStillStop) {
  // Blocking mode keeps the host's message processing out of the run, so the stop request has to
  // come from the body itself.
  funcs.SetBlocking(true);
  int rounds = 0;
  Probe([&] {
    if (++rounds == 100) funcs.SetStopRequested(true);
  });
  EXPECT_EQ(Error(F("While", C(true), F("PROBE"))), RuntimeError("Script stopped."));
  // The request takes effect before another body call is made.
  EXPECT_EQ(rounds, 100);
  EXPECT_EQ(host.processed, 0);
}

TEST_F(ScriptFunctionsTest, FormatAdaptsTheValues) {
  EXPECT_EQ(Value(F("format", C("a=%d b=%s!"), C(5), C("x"))), Variant("a=5 b=x!"));
  // A placeholder without a value becomes empty text and is not an error.
  EXPECT_EQ(Value(F("format", C("%d and %d"), C(1))), Variant("1 and "));
  // With no values at all the result is empty, even though the text has no placeholder.
  EXPECT_EQ(Value(F("format", C("abc"))), Variant(""));
  // 2.25 is exact in binary and becomes 2.3, so halves are rounded away from zero here, unlike in
  // Round. "%e" writes 15 significant digits and a signed three-digit exponent.
  EXPECT_EQ(Value(F("format", C("%.1f|%e"), C(2.25), C(1234.5))), Variant("2.3|1.23450000000000E+003"));
  EXPECT_EQ(Value(F("format", C("%x"), C(255))), Variant("FF"));
  EXPECT_EQ(Error(F("format", C("%d"), C("x"))),
            RuntimeError("Format '%d' invalid or incompatible with argument"));
  // "%d" accepts no FLOAT, not even a whole one.
  EXPECT_EQ(Error(F("format", C("%d"), C(1.0))),
            RuntimeError("Format '%d' invalid or incompatible with argument"));
  EXPECT_EQ(
      Error(F("format", C("%s"), C(true))),
      RuntimeError(
          "Function FORMAT expects type INTEGER/FLOAT/STRING OPEN instead of type BOOLEAN at argument 2"));
  // More values than fit in the inline buffer.
  std::vector<Node> args;
  args.push_back(C("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d"));
  // Twelve values go through the vector form of F.
  for (int i = 1; i <= 12; ++i) args.push_back(C(i));
  EXPECT_EQ(Value(F("format", std::move(args))), Variant("1,2,3,4,5,6,7,8,9,10,11,12"));
}

TEST_F(ScriptFunctionsTest, DateFunctions) {
  const Variant now = Value(F("now"));
  EXPECT_EQ(TypeOfValue(now), FLOAT);
  EXPECT_GT(now.AsFloat(), 45000.0);  // after 2023
  const double t = EncodeDateTime(2024, 3, 5, 14, 7, 9);
  // "mm" is the month and "nn" the minutes, which the differing values 03 and 07 tell apart.
  EXPECT_EQ(Value(F("formatdatetime", C("yyyy-mm-dd hh:nn:ss"), C(t))), Variant("2024-03-05 14:07:09"));
  EXPECT_EQ(Value(F("formatdatetime", C("c"), C(t))), Variant("3/5/2024 2:07:09 PM"));
  // An infinite date is reported as a script error with a position, like other failures.
  EXPECT_EQ(Error(F("formatdatetime", C("c"), C(kInf))), RuntimeError("Invalid argument to date decode"));
  // Checks only the type, so the text can change without touching this test.
  EXPECT_EQ(TypeOfValue(Value(F("copyright"))), STRING);
}

}  // namespace halvane::test
